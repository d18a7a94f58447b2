/*
 * Keeps a Qt list model of mode cards in step with a list of mode ids. sync is the only way rows
 * change: it removes rows whose key vanished, then either inserts new keys in place or, when the
 * surviving keys were reordered, rebuilds the rows with one reset while reusing their cards. Cards
 * come from the injected CardMaker with the model as parent, and are scheduled for deletion when
 * their row goes.
 */
#include "app/settings/modes/ModeListModel.h"

#include <algorithm>
#include <map>

namespace orvane::modes {

ModeListModel::ModeListModel(CardMaker makeCard, QObject* parent)
    : QAbstractListModel(parent)
    , makeCard_(std::move(makeCard))
{
}

int ModeListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: child indexes have no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ModeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == modeIdRole)
        return QString::fromStdString(row.key.first.string());
    if (role == cardRole)
        return QVariant::fromValue<QObject*>(row.card);
    return {};
}

QHash<int, QByteArray> ModeListModel::roleNames() const
{
    return {{modeIdRole, "modeId"}, {cardRole, "card"}};
}

void ModeListModel::sync(const std::vector<Uuid>& ids)
{
    std::vector<Key> keys;
    std::map<Uuid, int> seen;
    // Numbers repeated ids by occurrence. For example, ids A, B, A give keys (A,0), (B,0), (A,1).
    for (const Uuid& id : ids)
        keys.emplace_back(id, seen[id]++);
    const auto has = [](const std::vector<Key>& in, const Key& key) {
        return std::find(in.begin(), in.end(), key) != in.end();
    };
    // Rows of keys that went leave one by one, so that the other cards' views stay.
    for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
        if (has(keys, rows_[static_cast<std::size_t>(row)].key))
            continue;
        beginRemoveRows({}, row, row);
        ModeCardModel* gone = rows_[static_cast<std::size_t>(row)].card;
        rows_.erase(rows_.begin() + row);
        endRemoveRows();
        // Deleted only after endRemoveRows, and later on the event loop, so the view drops the row
        // before its card disappears.
        gone->deleteLater();
    }
    std::vector<Key> kept;
    for (const Key& key : keys)
        if (std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.key == key; }))
            kept.push_back(key);
    // kept lists the surviving keys in their new order. If it equals the current rows, only
    // insertions are needed.
    const bool sameOrder = std::equal(kept.begin(), kept.end(), rows_.begin(), rows_.end(),
        [](const Key& key, const Row& row) { return key == row.key; });
    if (!sameOrder) {
        // A new order: one reset; the cards of kept keys are reused.
        beginResetModel();
        std::vector<Row> next;
        for (const Key& key : keys) {
            auto old = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.key == key; });
            // Removed keys are already gone, so every card left in rows_ is moved into next and
            // none is lost.
            next.push_back(old != rows_.end() ? *old : Row{key, makeCard_(key.first, this)});
        }
        rows_ = std::move(next);
        endResetModel();
        return;
    }
    // New keys come in at their places.
    for (std::size_t at = 0; at < keys.size(); ++at) {
        // Walks keys in order and inserts where the row differs. For example, rows (A,0), (C,0)
        // and keys (A,0), (B,0), (C,0): position 1 mismatches, so (B,0) is inserted there and
        // position 2 then matches.
        if (at < rows_.size() && rows_[at].key == keys[at])
            continue;
        const int row = static_cast<int>(at);
        ModeCardModel* card = makeCard_(keys[at].first, this);
        beginInsertRows({}, row, row);
        rows_.insert(rows_.begin() + row, Row{keys[at], card});
        endInsertRows();
    }
}

ModeCardModel* ModeListModel::card(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return rows_[static_cast<std::size_t>(row)].card;
}

void ModeListModel::refreshCards()
{
    // Cards are refreshed in row order; each one emits its own changed.
    for (const Row& row : rows_)
        row.card->refresh();
}

} // namespace orvane::modes
