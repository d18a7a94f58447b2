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
    for (const Uuid& id : ids)
        keys.emplace_back(id, seen[id]++);
    std::vector<Key> current;
    for (const Row& row : rows_)
        current.push_back(row.key);
    if (keys == current)
        return;
    // Few modes: a reset is cheap, and the cards of kept keys are reused.
    beginResetModel();
    std::vector<Row> next;
    for (const Key& key : keys) {
        auto old = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.key == key; });
        if (old != rows_.end()) {
            next.push_back(*old);
            old->card = nullptr;
        } else {
            next.push_back({key, makeCard_(key.first, this)});
        }
    }
    for (const Row& row : rows_)
        if (row.card)
            row.card->deleteLater();
    rows_ = std::move(next);
    endResetModel();
}

ModeCardModel* ModeListModel::card(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return rows_[static_cast<std::size_t>(row)].card;
}

void ModeListModel::refreshCards()
{
    for (const Row& row : rows_)
        row.card->refresh();
}

} // namespace orvane::modes
