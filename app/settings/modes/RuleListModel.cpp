/*
 * Turns the document's application rules into flat list rows for the view. sync builds every row
 * from the rules and modes, then swaps them in with a full model reset, skipped when the rows
 * equal the current ones. Icons are not stored in rows but asked of the icon source on each read.
 */
#include "app/settings/modes/RuleListModel.h"

#include "platform/input/AppIDs.h"

#include <algorithm>
#include <map>

namespace orvane::modes {

RuleListModel::RuleListModel(IconSource iconSource, QObject* parent)
    : QAbstractListModel(parent)
    , iconSource_(std::move(iconSource))
{
}

int RuleListModel::rowCount(const QModelIndex& parent) const
{
    // This is a flat list, so child indices have no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RuleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case ruleIdRole: return QString::fromStdString(row.id.string());
    case occurrenceRole: return row.occurrence;
    case displayNameRole: return QString::fromStdString(row.displayName);
    case detailRole: return QString::fromStdString(row.detail);
    case isSiteRole: return row.isSite;
    case bundleIdRole: return QString::fromStdString(row.bundleID);
    case modeIndexRole: return row.modeIndex;
    case modeTitleRole: return QString::fromStdString(row.modeTitle);
    case iconSourceRole:
        // Sites, rules without a bundle id, or a missing icon source all give an empty address.
        return row.isSite || row.bundleID.empty() || !iconSource_ ? QString() : iconSource_(row.bundleID);
    default: return {};
    }
}

QHash<int, QByteArray> RuleListModel::roleNames() const
{
    return {{ruleIdRole, "ruleId"}, {occurrenceRole, "occurrence"}, {displayNameRole, "displayName"},
        {detailRole, "detail"}, {isSiteRole, "isSite"}, {bundleIdRole, "bundleId"}, {modeIndexRole, "modeIndex"},
        {modeTitleRole, "modeTitle"}, {iconSourceRole, "iconSource"}};
}

std::string RuleListModel::modeTitle(const AppSettings& settings, const Uuid& modeID)
{
    // The first mode with the id gives the title.
    for (const Mode& mode : settings.modes.list)
        if (mode.id == modeID)
            return mode.name;
    return "—";
}

void RuleListModel::sync(const AppSettings& settings)
{
    std::vector<Row> rows;
    std::map<Uuid, int> seen;
    const auto& modes = settings.modes.list;
    for (const AppRule& rule : settings.modes.appRules) {
        // A default rule's stored id names the application as another system
        // does: the Linux id it stands for is shown instead.
        const std::string detail
            = rule.urlHost.value_or(rule.bundleID ? AppIDs::shownID(*rule.bundleID) : std::string());
        auto mode = std::find_if(modes.begin(), modes.end(), [&](const Mode& m) { return m.id == rule.modeID; });
        // Occurrence counts earlier rules with the same id, so three rules sharing an id get 0, 1
        // and 2. The mode index is -1 when no mode has the rule's id.
        rows.push_back(Row{rule.id, seen[rule.id]++, rule.displayName, detail == rule.displayName ? "" : detail,
            rule.urlHost.has_value(), rule.bundleID.value_or(""),
            mode == modes.end() ? -1 : static_cast<int>(mode - modes.begin()), modeTitle(settings, rule.modeID)});
    }
    // Equal rows skip the reset, so views keep their state when nothing shown changed; icons take
    // no part in this comparison.
    if (rows == rows_)
        return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

} // namespace orvane::modes
