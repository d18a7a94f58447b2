/*
 * Builds the release-notes content from widgets. The constructor lays out the heading, a scroll
 * area holding one block per release from release(), a divider and the default button that calls
 * onClose. Each item is rendered as inline Markdown by renderMarkdown into a throwaway
 * QTextDocument, whose HTML becomes a rich-text label. The escaping and the one-paragraph check
 * keep block syntax from changing how an item looks.
 */
#include "kit/changelog/WhatsNewView.h"

#include "core/changelog/WhatsNew.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QVBoxLayout>

namespace orvane {

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

// Every label is plain text, so titles, versions and dates are never read as HTML; secondary ones
// take the placeholder colour.
QLabel* label(const QString& text, qreal pointSize, QFont::Weight weight, bool secondary, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    label->setFont(font);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

bool isBullet(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('-') || c == QLatin1Char('+');
}

// Escapes what would start a block at the beginning of a single-line item: a
// heading, a quote, a list marker, a fence or a thematic break.
QString escapingBlockStart(const QString& item)
{
    // Returns a backslash-escaped copy, so Markdown shows the first characters literally: "# note"
    // becomes "\# note" and "- x" becomes "\- x", while "-x" stays as it is because a bullet needs
    // a space, tab or end of text after it.
    if (item.isEmpty())
        return item;
    const QChar first = item.front();
    if (first == QLatin1Char('#') || first == QLatin1Char('>'))
        return QLatin1Char('\\') + item;
    if (item.startsWith(QLatin1String("```")) || item.startsWith(QLatin1String("~~~")))
        return QLatin1Char('\\') + item;
    if (isBullet(first) && (item.size() == 1 || item.at(1) == QLatin1Char(' ') || item.at(1) == QLatin1Char('\t')))
        return QLatin1Char('\\') + item;
    // Up to ten leading digits followed by '.' or ')' form an ordered-list marker, so the
    // backslash goes after the digits: "2. fixed" becomes "2\. fixed", while "2024" stays, since
    // no marker follows.
    qsizetype digits = 0;
    while (digits < item.size() && digits < 10 && item.at(digits).isDigit())
        ++digits;
    if (digits > 0 && digits < item.size()
        && (item.at(digits) == QLatin1Char('.') || item.at(digits) == QLatin1Char(')')))
        return item.left(digits) + QLatin1Char('\\') + item.mid(digits);
    return item;
}

// One plain paragraph: no heading, list, quote, code block, table or rule.
bool isOneParagraph(const QTextDocument& document)
{
    // A second block, or a child frame such as a table's, means the item did not stay a single
    // paragraph.
    if (document.blockCount() != 1 || !document.rootFrame()->childFrames().isEmpty())
        return false;
    const QTextBlock block = document.firstBlock();
    const QTextBlockFormat format = block.blockFormat();
    return block.textList() == nullptr && format.headingLevel() == 0
        && !format.hasProperty(QTextFormat::BlockQuoteLevel) && !format.hasProperty(QTextFormat::BlockCodeFence)
        && !format.hasProperty(QTextFormat::BlockCodeLanguage)
        && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

} // namespace

WhatsNewView::WhatsNewView(
    const QString& title, std::vector<Changelog::Release> releases, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(380, 300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = label(title, 18, QFont::DemiBold, false, this);
    heading->setWordWrap(true);
    auto* headingRow = new QVBoxLayout();
    headingRow->setContentsMargins(20, 20, 20, 10);
    headingRow->addWidget(heading);
    column->addLayout(headingRow);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(20, 0, 20, 12);
    list->setSpacing(18);
    // An empty list still shows one secondary label, so the scroll area is never blank.
    if (releases.empty())
        list->addWidget(label(qt(WhatsNew::localized("Nothing here yet.")), 13, QFont::Normal, true, content));
    for (const auto& r : releases)
        list->addWidget(release(r));
    list->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(14, 14, 14, 14);
    buttons->addStretch(1);
    gotIt_ = new QPushButton(qt(WhatsNew::localized("Got It")), this);
    gotIt_->setDefault(true);
    gotIt_->setAutoDefault(true);
    // The callback is moved into the lambda; an empty function makes the button do nothing.
    connect(gotIt_, &QPushButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    buttons->addWidget(gotIt_);
    column->addLayout(buttons);
}

QWidget* WhatsNewView::release(const Changelog::Release& release)
{
    auto* block = new QWidget();
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout();
    // A release without a version shows a dash in its "Version %@" heading.
    const QString version = qt(release.version.value_or("—"));
    header->addWidget(label(qt(WhatsNew::format(WhatsNew::localized("Version %@"), {version.toStdString()})), 14,
                          QFont::DemiBold, false, block),
        0, Qt::AlignBaseline);
    if (release.date)
        header->addWidget(label(qt(*release.date), 12, QFont::Normal, true, block), 0, Qt::AlignBaseline);
    header->addStretch(1);
    column->addLayout(header);

    for (const auto& section : release.sections) {
        auto* group = new QVBoxLayout();
        group->setSpacing(3);
        group->addWidget(label(qt(section.title), 12, QFont::Medium, true, block));
        for (const auto& item : section.items) {
            auto* row = new QHBoxLayout();
            row->setSpacing(6);
            // The bullet is its own top-aligned label, so wrapped item text stays indented beside
            // it.
            row->addWidget(label(QStringLiteral("•"), 13, QFont::Normal, true, block), 0, Qt::AlignTop);
            auto* text = new QLabel(block);
            QFont font = text->font();
            font.setPointSizeF(13);
            text->setFont(font);
            // The document lives only for this item; its HTML is copied into the label, which then
            // opens links externally.
            QTextDocument document;
            document.setDefaultFont(font);
            renderMarkdown(document, qt(item));
            text->setTextFormat(Qt::RichText);
            text->setText(document.toHtml());
            text->setWordWrap(true);
            text->setOpenExternalLinks(true);
            text->setTextInteractionFlags(Qt::TextBrowserInteraction);
            row->addWidget(text, 1);
            group->addLayout(row);
        }
        column->addLayout(group);
    }
    return block;
}

void WhatsNewView::renderMarkdown(QTextDocument& document, const QString& item)
{
    // Qt's Markdown import takes time that grows with the square of the number
    // of emphasis marks; no real item comes near these bounds.
    constexpr qsizetype maximumLength = 10000;
    constexpr qsizetype maximumMarks = 256;
    qsizetype marks = 0;
    // Counts every character that can open inline markup, so a mark-heavy item falls back to plain
    // text before the import runs; an item with 300 asterisks, for example, is shown as typed.
    for (QChar c : item) {
        if (c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('`') || c == QLatin1Char('[')
            || c == QLatin1Char('~') || c == QLatin1Char('<') || c == QLatin1Char('!'))
            ++marks;
    }
    if (item.size() > maximumLength || marks > maximumMarks) {
        document.setPlainText(item);
        return;
    }
    // The GitHub dialect adds strike-through, and raw HTML is not interpreted; the item is escaped
    // first so its leading characters cannot become a heading or list.
    document.setMarkdown(escapingBlockStart(item),
        QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    // If the result is still more than one paragraph, for example an item with a blank line
    // inside, the original unescaped text is shown unformatted.
    if (!isOneParagraph(document)) {
        document.setPlainText(item);
        return;
    }
    // The row's spacing separates items; the paragraph brings no margins of its own.
    QTextCursor cursor(&document);
    QTextBlockFormat format = cursor.blockFormat();
    format.setTopMargin(0);
    format.setBottomMargin(0);
    cursor.setBlockFormat(format);
}

} // namespace orvane
