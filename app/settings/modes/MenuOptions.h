#pragma once

// The texts and options the mode card hands its views: Qt strings, and menu
// options as the kit's pickers take them ({value, title}).

#include <QString>
#include <QVariantMap>

#include <string>

namespace orvane::modes {

inline QString qtText(const std::string& text)
{
    return QString::fromStdString(text);
}

// An option of a picker: its position and its title.
inline QVariantMap menuOption(int index, const std::string& title)
{
    return QVariantMap{{"value", index}, {"title", qtText(title)}};
}

} // namespace orvane::modes
