// The overlay view's layout: for each phase, where the texts, symbols and
// buttons go and how each draws itself. The widget, its painting and its
// pointer handling are in OverlayView.cpp.

#include "app/overlay/OverlayView.h"

#include "app/overlay/PillColors.h"
#include "app/overlay/PillStyle.h"
#include "app/overlay/PillSymbols.h"
#include "app/overlay/logic/OverlayViewRules.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace orvane::overlay {

namespace {

using Phase = OverlayModel::Phase;
namespace Rules = OverlayViewRules;

// QString::fromStdString reads the bytes as UTF-8, so non-ASCII model text comes through intact.
QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The application font at a pixel size, so sizes are device-independent pixels. The size is
// truncated, so 12.7 becomes 12.
QFont uiFont(double size, QFont::Weight weight = QFont::Normal)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(static_cast<int>(size));
    f.setWeight(weight);
    return f;
}

// A fixed-width font, so a changing string such as a timer keeps its width as the digits change.
QFont monoFont(double size)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(static_cast<int>(size));
    return f;
}

// Text wrapped to a width over at most `maxLines` lines (0: no limit), the
// last line cut with an ellipsis when text is left over.
struct Wrapped {
    // Each line's text, with trailing newlines removed except on a final elided line.
    std::vector<QString> lines;
    std::vector<int> starts; // character offset of each line in the text
    // The font height plus the requested spacing.
    double lineHeight = 0;
    // All lines, with no spacing after the last one.
    double height = 0;
    // The widest line, measured with its surrounding whitespace trimmed.
    double width = 0;
};

// QTextLayout breaks at word boundaries, or mid-word when a word alone is wider than `width`. When
// the line limit is reached, the last line takes the whole remainder of the text and is elided to
// the width. Empty text still yields one empty line at offset 0.
Wrapped wrap(const QString& text, const QFont& f, double width, int maxLines, double spacing = 0)
{
    Wrapped out;
    QFontMetricsF fm(f);
    out.lineHeight = fm.height() + spacing;
    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        int start = line.textStart();
        QString piece = text.mid(start, line.textLength());
        // This is the last permitted line, because maxLines - 1 lines are already stored. With
        // maxLines 1 the first line is already the elided one.
        if (maxLines > 0 && static_cast<int>(out.lines.size()) == maxLines - 1) {
            QString rest = text.mid(start);
            piece = fm.elidedText(rest.simplified() == rest ? rest : rest, Qt::ElideRight, width);
            out.lines.push_back(piece);
            out.starts.push_back(start);
            break;
        }
        // Trailing newline characters are chopped so they are neither drawn nor measured.
        while (piece.endsWith('\n'))
            piece.chop(1);
        out.lines.push_back(piece);
        out.starts.push_back(start);
    }
    layout.endLayout();
    for (const auto& line : out.lines)
        out.width = std::max(out.width, fm.horizontalAdvance(line.trimmed()));
    // Guarantees at least one line and one start, so callers can index both and the height is one
    // line.
    if (out.lines.empty())
        out.lines.push_back({}), out.starts.push_back(0);
    // For example, a font height of 16, spacing 3 and 2 lines give lineHeight 19 and height 38 - 3
    // = 35.
    out.height = out.lineHeight * static_cast<double>(out.lines.size()) - spacing;
    return out;
}

// Draws the lines exactly as wrapped, with the first baseline at the top plus the ascent and each
// next line lineHeight lower. It neither re-wraps nor clips, so `rect` should come from the same
// Wrapped.
void drawWrapped(QPainter& p, const Wrapped& w, const QRectF& rect, const QFont& f, const QColor& c)
{
    p.save();
    p.setFont(f);
    p.setPen(c);
    QFontMetricsF fm(f);
    double y = rect.top() + fm.ascent();
    for (const auto& line : w.lines) {
        p.drawText(QPointF(rect.left(), y), line);
        y += w.lineHeight;
    }
    p.restore();
}

// Centres one line vertically and elides it to the width. The half-pixel of slack keeps text sized
// by lineSize from gaining an ellipsis through rounding.
void drawLine(QPainter& p, const QString& text, const QRectF& rect, const QFont& f, const QColor& c)
{
    p.save();
    p.setFont(f);
    p.setPen(c);
    QFontMetricsF fm(f);
    p.drawText(QPointF(rect.left(), rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent()),
        fm.elidedText(text, Qt::ElideRight, rect.width() + 0.5));
    p.restore();
}

// Both sizes are rounded up, so a rectangle built from them is whole pixels and at least as large
// as the text.
QSizeF lineSize(const QString& text, const QFont& f)
{
    QFontMetricsF fm(f);
    return {std::ceil(fm.horizontalAdvance(text)), std::ceil(fm.height())};
}

// Eight spokes 45° apart, drawn from 45% to 95% of the radius. Each `step` turns the brightness
// pattern back by one spoke. At step 0, spoke 1 at 45° is brightest (alpha 0.80625), spoke 0
// straight up is faintest (0.15) and spoke 7 has 0.24375.
void drawSpinner(QPainter& p, const QRectF& r, int step)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPointF c = r.center();
    double outer = r.width() / 2;
    for (int i = 0; i < 8; ++i) {
        double a = (i * 45.0 - step * 45.0) * M_PI / 180.0;
        QColor col = PillColors::primary(0.15 + 0.75 * ((8 - i) % 8) / 8.0);
        p.setPen(QPen(col, 1.8, Qt::SolidLine, Qt::RoundCap));
        QPointF dir(std::sin(a), -std::cos(a));
        p.drawLine(c + dir * outer * 0.45, c + dir * outer * 0.95);
    }
    p.restore();
}

// The content widths of the recording and notice layouts, and the side of each round button.
constexpr double recordingWidth = 358;
constexpr double noticeWidth = 370;
constexpr double buttonSize = 26;

} // namespace

// --- layout ---

OverlayView::Layout OverlayView::build() const
{
    Layout layout;
    Phase phase = model_.phase();
    bool body = Rules::hasBody(model_);
    bool above = Rules::textAbove(model_);
    // A card is drawn only when the model has a body.
    layout.card = body;
    const double left = 14;
    // More room above when text stands above the row. Below, 12 is used only when a body sits
    // under the row.
    const double top = above ? 12 : 7;
    const double bottom = body && !above ? 12 : 7;
    QSizeF content;
    switch (phase) {
    // A hidden overlay has no content, so the pill is only its padding: 22 wide and top plus
    // bottom high.
    case Phase::hidden: content = {0, 0}; break;
    case Phase::recording: {
        Layout inner;
        buildRecording(inner, left, top);
        double h = 0;
        // Items are placed in absolute coordinates starting at (left, top). The content height is
        // the lowest item bottom measured from `top`.
        for (const auto& item : inner.items)
            h = std::max(h, item.rect.bottom() - top);
        content = {recordingWidth, h};
        layout.items = std::move(inner.items);
        break;
    }
    case Phase::notice:
    case Phase::error: {
        Layout inner;
        buildNotice(inner, left, top);
        double h = 0;
        for (const auto& item : inner.items)
            h = std::max(h, item.rect.bottom() - top);
        content = {noticeWidth, h};
        layout.items = std::move(inner.items);
        layout.selectable = std::move(inner.selectable);
        break;
    }
    // Transcribing, processing, done and any other phase share the single-row layout, which
    // appends its items directly.
    default: content = buildOneRow(layout, left, top); break;
    }
    // The content plus 14 on the left and 8 on the right. A 358×26 recording row with 7 above and
    // below gives a 380×40 pill.
    layout.pill = {content.width() + 14 + 8, content.height() + top + bottom};
    return layout;
}

QSizeF OverlayView::buildOneRow(Layout& layout, double left, double top) const
{
    // Items are built at the origin, collected in `row`, then placed left to right at `top`, 10
    // apart (8 in the done phase). The returned width has 6 added.
    const double rowHeight = 26;
    std::vector<Item> row;
    std::vector<double> widths;
    double spacing = 10;
    // The text, font and colour are captured by value, so the item draws correctly after these
    // locals are gone.
    auto addText = [&](const QString& text, const QFont& f, const QColor& c) {
        QSizeF s = lineSize(text, f);
        row.push_back({QRectF(0, 0, s.width(), rowHeight),
            [text, f, c](QPainter& p, const QRectF& r) { drawLine(p, text, r, f, c); }});
    };
    auto addSpinner = [&] {
        // spinnerStep_ is read when the item paints, not when it is built. A repaint with a new
        // step turns the spinner without a rebuild.
        row.push_back({QRectF(0, 0, 16, rowHeight), [this](QPainter& p, const QRectF& r) {
                           drawSpinner(p, QRectF(r.left(), r.center().y() - 8, 16, 16), spinnerStep_);
                       }});
    };
    switch (model_.phase()) {
    case Phase::transcribing:
        addSpinner();
        addText(QString::fromUtf8("Распознаю…"), uiFont(13), PillColors::primary());
        addText(QString::fromUtf8(model_.isCloud() ? "облако · " : "локально · ") + q(model_.engineName()), uiFont(12),
            PillColors::secondary());
        break;
    case Phase::processing:
        addSpinner();
        addText(QString::fromUtf8("ИИ: ") + q(model_.modeName()) + QString::fromUtf8("…"), uiFont(13),
            PillColors::primary());
        break;
    case Phase::done: {
        spacing = 8;
        QSizeF s = PillSymbols::size(PillSymbols::Symbol::checkmarkCircleFill, 15);
        row.push_back({QRectF(0, 0, std::ceil(s.width()), rowHeight), [](QPainter& p, const QRectF& r) {
                           PillSymbols::draw(
                               p, PillSymbols::Symbol::checkmarkCircleFill, r.center(), 15, PillColors::green(), false);
                       }});
        // An empty message falls back to a fixed label.
        QString text = model_.message().empty() ? QString::fromUtf8("Готово") : q(model_.message());
        addText(text, uiFont(13), PillColors::primary());
        break;
    }
    default: break;
    }
    double x = left;
    // For example, a 16 px spinner and an 80 px text from left 14 with spacing 10 give x = 14,
    // then 40, then 130. The width is 130 - 10 - 14 = 106 and the returned width is 112.
    for (auto& item : row) {
        item.rect.moveTo(x, top);
        x += item.rect.width() + spacing;
        layout.items.push_back(std::move(item));
    }
    // An empty row gives width 0, so the result is 6×26.
    double width = row.empty() ? 0 : x - spacing - left;
    return {width + 6, rowHeight};
}

void OverlayView::buildRecording(Layout& layout, double left, double top) const
{
    // The row and the lines, 9 apart; the lines first while the text stands above.
    if (model_.textAbove()) {
        Layout lines;
        double h = buildRecordingLines(lines, left, top);
        // Without lines the row starts at `top` with no 9 px gap.
        double rowTop = h > 0 ? top + h + 9 : top;
        buildRecordingRow(layout, left, rowTop);
        // The lines are appended after the row's items, so the row's items come first in either
        // arrangement.
        for (auto& item : lines.items)
            layout.items.push_back(std::move(item));
    } else {
        double h = buildRecordingRow(layout, left, top);
        buildRecordingLines(layout, left, top + h + 9);
    }
}

double OverlayView::buildRecordingRow(Layout& layout, double left, double top) const
{
    const PillStyle& s = style();
    // The row is as tall as a button. The dot, waveform and chips are centred in it, and the time
    // and buttons fill it.
    const double rowHeight = buttonSize;
    double x = left;
    // `x` is captured by reference, so each call uses the current horizontal position.
    auto centred
        = [&](QSizeF size) { return QRectF(x, top + (rowHeight - size.height()) / 2, size.width(), size.height()); };

    QSizeF dot = s.recordingDotSize();
    bool paused = model_.isPaused();
    layout.items.push_back(
        {centred(dot), [&s, paused](QPainter& p, const QRectF& r) { s.recordingDot(p, r, paused); }});
    x += dot.width() + 10;

    // The levels are copied into the item, so the waveform shows the levels as they were at build
    // time.
    std::vector<float> levels = model_.levels();
    QSizeF wave = s.waveformSize(levels);
    layout.items.push_back({centred(wave), [&s, levels](QPainter& p, const QRectF& r) { s.waveform(p, r, levels); }});
    x += wave.width() + 10;

    QString time = q(Rules::timeString(Rules::shownElapsed(model_)));
    QFont mono = monoFont(13);
    QSizeF timeSize = lineSize(time, mono);
    layout.items.push_back({QRectF(x, top, timeSize.width(), rowHeight),
        [time, mono](QPainter& p, const QRectF& r) { drawLine(p, time, r, mono, PillColors::secondary()); }});
    x += timeSize.width() + 10;

    // Three buttons with two 6 px gaps make 90. They end at left + 358, so with left 14 they start
    // at 282.
    const double buttonsWidth = 3 * buttonSize + 2 * 6;
    const double buttonsLeft = left + recordingWidth - buttonsWidth;
    // The free width between the last placed item and the buttons, keeping 10 px clear. It never
    // goes below zero and caps both chip kinds.
    const double room = std::max(0.0, buttonsLeft - 10 - x);
    QFont chipFont = uiFont(12);
    if (model_.modeChoices().size() >= 2) {
        QString title = q(model_.currentModeTitle());
        QSizeF chevron = PillSymbols::size(PillSymbols::Symbol::chevronDown, 8);
        double titleWidth = lineSize(title, chipFont).width();
        // A 60 px title with an 8 px chevron asks for 60 + 3 + 8 + 18 = 89. The width is then
        // capped at 140 and at `room`.
        double width = std::min({titleWidth + 3 + chevron.width() + 18, 140.0, room});
        double chipHeight = std::ceil(QFontMetricsF(chipFont).height()) + 4;
        QRectF r(x, top + (rowHeight - chipHeight) / 2, width, chipHeight);
        layout.items.push_back({r,
            [&s, title, chipFont, chevron](QPainter& p, const QRectF& r) {
                s.modeChipBackground(p, r);
                // The title gets the chip width minus the 9 px padding on each side, the 3 px gap
                // and the chevron. A long title is elided while the chevron stays at the right
                // edge.
                double textWidth = std::max(0.0, r.width() - 18 - 3 - chevron.width());
                drawLine(
                    p, title, QRectF(r.left() + 9, r.top(), textWidth, r.height()), chipFont, PillColors::secondary());
                PillSymbols::draw(p, PillSymbols::Symbol::chevronDown,
                    QPointF(r.left() + 9 + textWidth + 3 + chevron.width() / 2, r.center().y()), 8,
                    PillColors::secondary(), true);
            },
            Control::modeMenu, QString::fromUtf8("Режим этой диктовки")});
    } else if (!model_.modeName().empty()) {
        QString name = q(model_.modeName());
        QSizeF text = lineSize(name, chipFont);
        double chipHeight = text.height() + 4;
        QRectF r(x, top + (rowHeight - chipHeight) / 2, std::min(text.width() + 18, room), chipHeight);
        layout.items.push_back({r, [&s, name, chipFont](QPainter& p, const QRectF& r) {
                                    s.modeChipBackground(p, r);
                                    drawLine(p, name, r.adjusted(9, 0, -9, 0), chipFont, PillColors::secondary());
                                }});
    }

    struct Button {
        PillButton which;
        Control control;
        PillGlyph glyph;
        bool prominent;
        QString help;
    };
    // Cancel, then pause or play depending on the paused state, then a prominent confirm button.
    // The glyph and help text follow the paused state.
    const Button buttons[] = {
        {PillButton::cancel, Control::cancel, PillGlyph::xmark, false, QString::fromUtf8("Отменить (Esc)")},
        {PillButton::pause, Control::pause, paused ? PillGlyph::play : PillGlyph::pause, false,
            paused ? QString::fromUtf8("Продолжить запись") : QString::fromUtf8("Пауза")},
        {PillButton::confirm, Control::confirm, PillGlyph::checkmark, true,
            QString::fromUtf8("Готово — распознать и вставить")},
    };
    double bx = buttonsLeft;
    for (const auto& b : buttons) {
        // Hover is read from the model when the item paints, so a hover change needs only a
        // repaint. Each button's data is captured by value.
        layout.items.push_back({QRectF(bx, top, buttonSize, buttonSize),
            [this, &s, b](QPainter& p, const QRectF& r) {
                s.buttonFace(p, r, b.glyph, b.prominent, model_.hoveredButton() == b.which);
            },
            b.control, b.help, HitArea::circle});
        bx += buttonSize + 6;
    }
    return rowHeight;
}

double OverlayView::buildRecordingLines(Layout& layout, double left, double top) const
{
    double y = top;
    bool any = false;
    // Returns the top for the next block and adds the 9 px gap only after the first. At top 50,
    // heights 35 and 17 land at 50 and 94, and the function returns 111 - 50 = 61.
    auto next = [&](double height) {
        double at = any ? y + 9 : y;
        y = at + height;
        any = true;
        return at;
    };
    if (!model_.livePreview().empty()) {
        auto parts = Rules::livePreviewParts(model_.liveFinal(), model_.liveVolatile(), model_.previewLines());
        QString confirmed = q(parts.confirmed);
        QString tentative = q(parts.tentative);
        QString text = confirmed;
        // The offset where the tentative part begins. The joining space sits at this offset, so it
        // belongs to the tentative part.
        int boundary = static_cast<int>(confirmed.size());
        if (!confirmed.isEmpty() && !tentative.isEmpty())
            text += ' ';
        text += tentative;
        QFont f = uiFont(13);
        // A negative previewLines becomes 0, and 0 means a single line.
        int lines = std::max(model_.previewLines(), 0);
        Wrapped w = wrap(text, f, 348, lines == 0 ? 1 : lines, 3);
        double at = next(w.height);
        layout.items.push_back({QRectF(left + 2, at, 348, w.height), [w, f, boundary](QPainter& p, const QRectF& r) {
                                    p.save();
                                    p.setFont(f);
                                    QFontMetricsF fm(f);
                                    double baseline = r.top() + fm.ascent();
                                    for (std::size_t i = 0; i < w.lines.size(); ++i) {
                                        const QString& line = w.lines[i];
                                        // Each line's share of the confirmed text is the boundary
                                        // minus the line's start, clamped to the line. With
                                        // boundary 20, a line starting at 15 shows 5 confirmed
                                        // characters; a line starting at 40 gives a negative
                                        // value, clamped to 0, so it is all tentative.
                                        int split = std::clamp(boundary - w.starts[i], 0, int(line.size()));
                                        QString head = line.left(split);
                                        p.setPen(PillColors::primary());
                                        p.drawText(QPointF(r.left(), baseline), head);
                                        p.setPen(PillColors::tertiary());
                                        p.drawText(
                                            QPointF(r.left() + fm.horizontalAdvance(head), baseline), line.mid(split));
                                        baseline += w.lineHeight;
                                    }
                                    p.restore();
                                }});
    }
    // Shown on one line and elided, unlike the silence warning below, which wraps without a line
    // limit.
    if (model_.focusWarning()) {
        QString text = q(*model_.focusWarning());
        QFont f = uiFont(13);
        double h = std::ceil(QFontMetricsF(f).height());
        double at = next(h);
        layout.items.push_back({QRectF(left + 2, at, recordingWidth - 2, h),
            [text, f](QPainter& p, const QRectF& r) { drawLine(p, text, r, f, PillColors::orange()); }});
    }
    if (model_.silenceWarning()) {
        QString text = QString::fromUtf8("Тишина — микрофон тебя слышит?");
        QFont f = uiFont(13);
        Wrapped w = wrap(text, f, recordingWidth - 2, 0);
        double at = next(w.height);
        layout.items.push_back({QRectF(left + 2, at, recordingWidth - 2, w.height),
            [w, f](QPainter& p, const QRectF& r) { drawWrapped(p, w, r, f, PillColors::orange()); }});
    }
    if (!model_.message().empty()) {
        QString text = q(model_.message());
        QFont f = uiFont(12);
        double h = std::ceil(QFontMetricsF(f).height());
        double at = next(h);
        layout.items.push_back({QRectF(left + 2, at, recordingWidth - 2, h),
            [text, f](QPainter& p, const QRectF& r) { drawLine(p, text, r, f, PillColors::secondary()); }});
    }
    // Zero when no line was added, which lets the caller skip the gap above or below the row.
    return any ? y - top : 0;
}

void OverlayView::buildNotice(Layout& layout, double left, double top) const
{
    const PillStyle& s = style();
    bool error = model_.phase() == Phase::error;
    double y = top;

    // Header: icon, message, close button; aligned on their top edges.
    QSizeF icon = s.noticeIconSize();
    // The icon is centred vertically in a 26 px band that matches the close button.
    layout.items.push_back({QRectF(left, y + (26 - icon.height()) / 2, icon.width(), icon.height()),
        [&s, error](QPainter& p, const QRectF& r) { s.noticeIcon(p, r, error); }});
    double textLeft = left + icon.width() + 8;
    // The notice width minus the icon, two 8 px gaps and the close button. A 16 px icon leaves 370
    // - 16 - 8 - 8 - 26 = 312.
    double textWidth = noticeWidth - icon.width() - 8 - 8 - buttonSize;
    QFont f13 = uiFont(13);
    Wrapped message = wrap(q(model_.message()), f13, textWidth, 3);
    layout.items.push_back({QRectF(textLeft, y + 5, textWidth, message.height),
        [message, f13](QPainter& p, const QRectF& r) { drawWrapped(p, message, r, f13, PillColors::primary()); }});
    layout.items.push_back({QRectF(left + noticeWidth - buttonSize, y, buttonSize, buttonSize),
        [this, &s](QPainter& p, const QRectF& r) {
            s.buttonFace(p, r, PillGlyph::xmark, false, model_.hoveredButton() == PillButton::dismiss);
        },
        Control::dismiss, QString::fromUtf8("Закрыть"), HitArea::circle});
    // The header is at least as tall as the close button. A three-line message pushes it down to 5
    // + its height.
    y += std::max(26.0, 5 + message.height);

    const auto& pending = model_.pendingText();
    if (pending && !pending->empty()) {
        Wrapped w = wrap(q(*pending), f13, noticeWidth - 20, 4);
        // The pending text wraps to 4 lines at 350 px inside 10 px side and 8 px top and bottom
        // insets, hence the extra 16 in height.
        double h = w.height + 16;
        const QRectF block(left, y + 9, noticeWidth, h);
        layout.items.push_back({block, [&s](QPainter& p, const QRectF& r) { s.pendingTextBackground(p, r); }});
        // The lines as wrapped here, drawn by a label the user can select in.
        QStringList lines;
        for (const auto& line : w.lines)
            lines.append(line);
        // Carries both the lines as wrapped here, joined with newlines, and the unwrapped text
        // with each line's start offset.
        layout.selectable
            = SelectableText{block.adjusted(10, 8, -10, -8), lines.join('\n'), f13, q(*pending), w.starts};
        y += 9 + h;
    }
    // The hint depends only on canInsert, not on whether pending text is shown.
    if (model_.canInsert()) {
        QFont f12 = uiFont(12);
        Wrapped hint = wrap(
            QString::fromUtf8("Вернись в нужное приложение, поставь курсор и нажми «Вставить»."), f12, noticeWidth, 0);
        layout.items.push_back({QRectF(left, y + 9, noticeWidth, hint.height),
            [hint, f12](QPainter& p, const QRectF& r) { drawWrapped(p, hint, r, f12, PillColors::secondary()); }});
        y += 9 + hint.height;
    }

    struct CardButton {
        const char* title;
        bool shown;
        bool prominent;
        Control control;
    };
    const bool hasPending = pending.has_value();
    const bool learning = !model_.learnWords().empty();
    const CardButton buttons[] = {
        {"Вставить", model_.canInsert() && hasPending, true, Control::insert},
        {"Скопировать", hasPending, false, Control::copy},
        {"Повторить", model_.canRetry(), false, Control::retry},
        {"Запомнить", learning, true, Control::learn},
        {"Нет", learning, false, Control::no},
    };
    double x = left;
    bool anyButton = false;
    // Hidden entries take no space. The shown buttons go left to right 8 apart, 9 px below the
    // content above.
    for (const auto& b : buttons) {
        if (!b.shown)
            continue;
        QString title = QString::fromUtf8(b.title);
        QSizeF size = s.cardButtonSize(title, b.prominent);
        Control control = b.control;
        bool prominent = b.prominent;
        layout.items.push_back({QRectF(x, y + 9, size.width(), size.height()),
            [this, &s, title, prominent, control](QPainter& p, const QRectF& r) {
                // A button looks pressed only while the pointer is still over the control it
                // pressed.
                s.cardButton(p, r, title, prominent, pressed_ == control && under_ == control);
            },
            control, QString(), HitArea::capsule});
        x += size.width() + 8;
        anyButton = true;
    }
    (void)anyButton;
}

} // namespace orvane::overlay
