#pragma once

// The application rules of the settings document as list rows, in stored
// order, keyed by rule id plus occurrence. Each row carries what the row
// shows: the name, the line under it, the icon kind and the chosen mode.

#include <QAbstractListModel>

#include <functional>
#include <vector>

#include "core/settings/AppSettings.h"

namespace orvane::modes {

class RuleListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ruleIdRole = Qt::UserRole + 1,
        occurrenceRole,
        displayNameRole,
        detailRole,   // the host, else the bundle id; empty when equal to the name
        isSiteRole,   // a globe tile
        bundleIdRole, // for the application's icon; empty for a site
        modeIndexRole, // the position of the rule's mode in the mode list; -1 for none
        modeTitleRole, // the mode's name, "—" for none
        iconSourceRole, // the application's icon as an image address; empty for a site or none
    };

    using IconSource = std::function<QString(const std::string& bundleID)>;

    // `iconSource` gives an application's icon; without it no row has one.
    explicit RuleListModel(IconSource iconSource = {}, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the rules and modes of the document; resets only when a shown
    // value changed.
    void sync(const AppSettings& settings);

    // The title of a mode id in a rule's mode menu.
    static std::string modeTitle(const AppSettings& settings, const Uuid& modeID);

private:
    struct Row {
        Uuid id;
        int occurrence;
        std::string displayName;
        std::string detail;
        bool isSite;
        std::string bundleID;
        int modeIndex;
        std::string modeTitle;
        friend bool operator==(const Row&, const Row&) = default;
    };
    IconSource iconSource_;
    std::vector<Row> rows_;
};

} // namespace orvane::modes
