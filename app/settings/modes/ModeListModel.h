#pragma once

// The modes of the settings document as list rows, in stored order, each
// with its card's view-model. A row's key is the mode id plus its occurrence
// (stored data may repeat an id); a card lives as long as its key does.

#include <QAbstractListModel>

#include <functional>
#include <utility>
#include <vector>

#include "app/settings/modes/ModeCardModel.h"

namespace orvane::modes {

class ModeListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { modeIdRole = Qt::UserRole + 1, cardRole };
    using CardMaker = std::function<ModeCardModel*(const Uuid& id, QObject* parent)>;

    ModeListModel(CardMaker makeCard, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Follows the ids given: rows of keys that went are removed, new keys
    // get a row and a card; unchanged keys keep theirs.
    void sync(const std::vector<Uuid>& ids);
    ModeCardModel* card(int row) const;
    // Tells every card to read itself again.
    void refreshCards();

private:
    using Key = std::pair<Uuid, int>;
    struct Row {
        Key key;
        ModeCardModel* card;
    };

    CardMaker makeCard_;
    std::vector<Row> rows_;
};

} // namespace orvane::modes
