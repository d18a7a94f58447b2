/*
 * Builds and serves the group list's items. items derives each item from the dictionary and the
 * resolved filter, with counts from DictionaryPageEditor::counts. refresh compares a fresh build
 * with the held one and tells views only what they need: nothing when the two are equal, a reset
 * when the number of items changed, and otherwise a change of every row.
 */
#include "app/settings/dictionary/DictionaryGroupListModel.h"

#include "app/settings/dictionary/DictionaryPageEditor.h"

namespace orvane::settings {

using ui::DictionaryFilter;

std::vector<DictionaryGroupListModel::Item> DictionaryGroupListModel::items(
    const UserDictionary& dictionary, const DictionaryFilter& resolved)
{
    const auto counts = DictionaryPageEditor::counts(dictionary);
    std::vector<Item> items;
    items.push_back({"all", {}, "Все слова", "tray.full", static_cast<int>(counts.all),
        resolved == DictionaryFilter::all(), false});
    items.push_back({"ungrouped", {}, "Без группы", "tray", static_cast<int>(counts.ungrouped),
        resolved == DictionaryFilter::ungrouped(), false});
    for (const auto& group : dictionary.groups) {
        // firstGroup is worked out before this push_back. The first group sees only the two fixed
        // items in the vector, so only it gets true; the second sees three. The counts map has a
        // key for every group id, so at() finds each one.
        items.push_back({"group", QString::fromStdString(group.id.string()),
            group.name.empty() ? QStringLiteral("Без названия") : QString::fromStdString(group.name), "folder",
            static_cast<int>(counts.groups.at(group.id)), resolved == DictionaryFilter::group(group.id),
            items.size() == 2});
    }
    return items;
}

void DictionaryGroupListModel::refresh(const UserDictionary& dictionary, const DictionaryFilter& resolved)
{
    auto next = items(dictionary, resolved);
    if (next == items_)
        return;
    // A different number of rows cannot be reported through dataChanged, so views are reset. An
    // equal number is reported as a change of all rows, because which items differ is not worked
    // out.
    if (next.size() != items_.size()) {
        beginResetModel();
        items_ = std::move(next);
        endResetModel();
        return;
    }
    items_ = std::move(next);
    emit dataChanged(index(0), index(rowCount() - 1));
}

int DictionaryGroupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant DictionaryGroupListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty QVariant, and so do unknown roles.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Item& item = items_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case KindRole: return item.kind;
    case GroupIDRole: return item.groupID;
    case TitleRole: return item.title;
    case SymbolRole: return item.symbol;
    case CountRole: return item.count;
    case SelectedRole: return item.selected;
    case FirstGroupRole: return item.firstGroup;
    default: return {};
    }
}

QHash<int, QByteArray> DictionaryGroupListModel::roleNames() const
{
    return {{KindRole, "kind"}, {GroupIDRole, "groupID"}, {TitleRole, "title"}, {SymbolRole, "symbol"},
        {CountRole, "count"}, {SelectedRole, "selected"}, {FirstGroupRole, "firstGroup"}};
}

} // namespace orvane::settings
