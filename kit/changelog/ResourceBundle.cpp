/*
 * Serves the bundle from compiled-in Qt resources: a name and extension map to one file under
 * ":/changelog/", read whole, and the information dictionary is kept as given.
 */
#include "kit/changelog/ResourceBundle.h"

#include <QFile>

namespace orvane {

ResourceBundle::ResourceBundle(nlohmann::json info)
    : info_(std::move(info))
{
}

std::vector<std::string> ResourceBundle::preferredLocalizations() const
{
    // The interface is Russian whatever the system language, and so are its
    // release notes.
    return {"ru"};
}

std::optional<std::string> ResourceBundle::resource(std::string_view name, std::string_view extension) const
{
    // For example, name "notes" with extension "md" gives ":/changelog/notes.md"; a file that
    // cannot be opened yields none, not an empty string.
    const QString path = QStringLiteral(":/changelog/")
        + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + QLatin1Char('.')
        + QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace orvane
