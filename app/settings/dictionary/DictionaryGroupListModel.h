#pragma once

// The dictionary page's group list: "Все слова", "Без группы", then one item
// per group in stored order, each with its count and whether it is the
// selected filter. Rebuilt by the page model after every change.

#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "app/uistate/DictionaryFilter.h"
#include "core/settings/UserDictionary.h"

namespace orvane::settings {

class DictionaryGroupListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        GroupIDRole,
        TitleRole,
        SymbolRole,
        CountRole,
        SelectedRole,
        FirstGroupRole
    };

    // One item as the list shows it. `kind` is "all", "ungrouped" or "group".
    struct Item {
        QString kind;
        QString groupID;
        QString title;
        QString symbol;
        int count = 0;
        bool selected = false;
        bool firstGroup = false;
        friend bool operator==(const Item&, const Item&) = default;
    };

    using QAbstractListModel::QAbstractListModel;

    static std::vector<Item> items(const UserDictionary& dictionary, const ui::DictionaryFilter& resolved);
    void refresh(const UserDictionary& dictionary, const ui::DictionaryFilter& resolved);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Item> items_;
};

} // namespace orvane::settings
