/*
 * Holds the behaviour shared by all service rows. The open row lives in the settings window state
 * as one optional id, so opening a row closes whichever other row was open. Status text, tone and
 * symbol are each derived from the subclass's status() on every read.
 */
#include "app/settings/models/ServiceRowModel.h"

namespace orvane {

namespace ServiceRows {

std::optional<std::string> afterTap(const std::optional<std::string>& open, const std::string& rowID, bool hasDetails)
{
    // Rows without details never change the open row: a tap leaves whichever row was open.
    if (!hasDetails) {
        return open;
    }
    // Tapping the open row closes it, and tapping any other row opens that one. For example, with
    // "text-x" open, a tap on "speech-y" yields "speech-y".
    return open == rowID ? std::nullopt : std::optional(rowID);
}

} // namespace ServiceRows

namespace settings {

ServiceRowModel::ServiceRowModel(ui::SettingsUIState& ui, std::string rowID, std::string title, std::string detail,
    bool hasDetails, QObject* parent)
    : QObject(parent)
    , ui_(ui)
    , rowID_(std::move(rowID))
    , title_(std::move(title))
    , detail_(std::move(detail))
    , hasDetails_(hasDetails)
{
}

bool ServiceRowModel::isOpen() const
{
    // A row without details never reports open, even when the state holds its id.
    return hasDetails_ && ui_.openModelRow() == rowID_;
}

QString ServiceRowModel::statusText() const
{
    return QString::fromStdString(status().text);
}

QString ServiceRowModel::statusTone() const
{
    const auto name = toneName(status().tone);
    // toneName returns a string_view, so its length is passed explicitly rather than relying on a
    // terminator.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString ServiceRowModel::statusSymbol() const
{
    const auto symbol = status().symbol();
    return QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size()));
}

void ServiceRowModel::toggle()
{
    ui_.openModelRow.set(ServiceRows::afterTap(ui_.openModelRow(), rowID_, hasDetails_));
}

void ServiceRowModel::open()
{
    // Unlike toggle, this sets the id whether or not the row has details.
    ui_.openModelRow.set(rowID_);
}

} // namespace settings
} // namespace orvane
