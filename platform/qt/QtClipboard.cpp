/*
 * Reads, restores and writes the desktop clipboard through QClipboard, counting its changes. Every
 * write goes through write, which hands the QMimeData to the clipboard and makes sure the change
 * count moves, so a caller can later compare changeCount with what a write returned. Transient
 * text is offered through OfferedText, whose shared flag tells wasFetched whether anyone asked for
 * it.
 */
#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace orvane {

namespace {

// Marks the text as a secret for clipboard managers (KDE's convention, also
// read by others), and notes when anyone asks for the data.
class OfferedText final : public QMimeData {
public:
    OfferedText(std::shared_ptr<bool> fetched)
        : fetched_(std::move(fetched))
    {
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        *fetched_ = true;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<bool> fetched_;
};

bool isPlainText(const QString& format)
{
    // Matches both "text/plain" and parameterised forms such as "text/plain;charset=utf-8".
    return format == QLatin1String("text/plain") || format.startsWith(QLatin1String("text/plain;"));
}

} // namespace

QtClipboard::QtClipboard(QObject* parent)
    : QObject(parent)
    , clipboard_(QGuiApplication::clipboard())
{
    connect(clipboard_, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        // Only the main clipboard counts; selection changes leave the count alone.
        if (mode == QClipboard::Clipboard)
            ++count_;
    });
}

Clipboard::Snapshot QtClipboard::snapshot()
{
    Snapshot out;
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    if (!data)
        return out;
    for (const QString& format : data->formats()) {
        // These are selection-protocol targets rather than content, so they are not kept.
        if (format == QLatin1String("TARGETS") || format == QLatin1String("MULTIPLE")
            || format == QLatin1String("TIMESTAMP") || format == QLatin1String("SAVE_TARGETS"))
            continue;
        const QByteArray bytes = data->data(format);
        out.formats.emplace_back(format.toStdString(), std::string(bytes.constData(), bytes.size()));
    }
    return out;
}

std::uint64_t QtClipboard::write(QMimeData* data)
{
    const std::uint64_t before = count_;
    *fetched_ = false;
    clipboard_->setMimeData(data, QClipboard::Clipboard);
    // Whether or not the changed signal came during setMimeData, the returned count is above the
    // one before: 5 becomes 6 either way.
    if (count_ == before) // the change signal had not come yet
        ++count_;
    return count_;
}

void QtClipboard::restore(const Snapshot& snapshot)
{
    if (snapshot.isEmpty()) {
        clipboard_->clear(QClipboard::Clipboard);
        return;
    }
    auto* data = new QMimeData; // owned by the clipboard once set
    for (const auto& [format, bytes] : snapshot.formats) {
        const QByteArray value(bytes.data(), static_cast<qsizetype>(bytes.size()));
        // The first plain-text format goes through setText so Qt serves it as text; further
        // plain-text variants are kept as raw bytes.
        if (isPlainText(QString::fromStdString(format)) && !data->hasText())
            data->setText(QString::fromUtf8(value));
        else
            data->setData(QString::fromStdString(format), value);
    }
    write(data);
}

std::uint64_t QtClipboard::writeTransient(const std::string& text)
{
    // A fresh flag for each transient write, so an earlier offering still held elsewhere cannot
    // mark this one as fetched.
    fetched_ = std::make_shared<bool>(false);
    auto* data = new OfferedText(fetched_); // owned by the clipboard once set
    data->setText(QString::fromStdString(text));
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    return write(data);
}

std::uint64_t QtClipboard::writeText(const std::string& text)
{
    auto* data = new QMimeData; // owned by the clipboard once set
    data->setText(QString::fromStdString(text));
    return write(data);
}

std::optional<std::string> QtClipboard::text() const
{
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text().toStdString();
}

} // namespace orvane
