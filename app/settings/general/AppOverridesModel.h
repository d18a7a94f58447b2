#pragma once

// The per-application insertion overrides of the general page: one row per
// stored override (keyed by its application id and its occurrence, since
// stored data may repeat an id), the running applications that can be added,
// and the edits of one row. An edit looks its row up at the moment of writing
// and writes nothing when the row is gone. Main thread only.

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <string>
#include <vector>

#include "app/settings/helpers/RunningApps.h"
#include "core/settings/SettingsStore.h"

namespace orvane::settings {

class AppOverridesModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // The names of the applications the add menu offers, in order.
    Q_PROPERTY(QStringList runningAppNames READ runningAppNames NOTIFY runningAppsChanged)
    Q_PROPERTY(QStringList methodTitles READ methodTitles CONSTANT)
    Q_PROPERTY(QVariantList methodOptions READ methodOptions CONSTANT)

public:
    struct Services {
        // The applications a user can pick now, in the order to offer them.
        std::function<std::vector<RunningApp>()> runningApps;
        // The icon of an installed application as an image address; empty
        // when the application is not installed.
        std::function<QString(const std::string& bundleID)> iconSource;
    };

    enum Role {
        BundleIDRole = Qt::UserRole + 1,
        AppNameRole,
        MethodRole, // index into methodTitles
        PressEnterRole,
        IconSourceRole, // empty: draw the placeholder tile
        MethodTitleRole,
    };

    // The settings the new row starts with.
    static constexpr std::int64_t newRowDelayMs = 400;

    AppOverridesModel(SettingsStore& store, Services services, QObject* parent = nullptr);
    ~AppOverridesModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool empty() const { return rows_.empty(); }
    QStringList runningAppNames() const;
    static QStringList methodTitles();
    static QVariantList methodOptions();

    // Asks the system again which applications run (each time the card is shown).
    Q_INVOKABLE void refreshRunningApps();
    // Appends the running application at `index` with the paste method,
    // unless an override for it exists already.
    Q_INVOKABLE void addRunningApp(int index);
    Q_INVOKABLE void chooseMethod(int row, int methodIndex);
    Q_INVOKABLE void setPressEnter(int row, bool on);
    // Removes every override with this row's application id (one change).
    Q_INVOKABLE void remove(int row);

signals:
    void changed();
    void runningAppsChanged();

private:
    struct Key {
        std::string bundleID;
        int occurrence = 0;
    };
    void reload();
    // The stored override a row stands for now, if it still exists.
    void edit(int row, const std::function<void(AppInsertionOverride&)>& change);

    SettingsStore& store_;
    Services services_;
    SettingsStore::ObserverId observer_;
    std::vector<AppInsertionOverride> rows_;
    std::vector<Key> keys_;
    std::vector<RunningApp> running_;
    bool loaded_ = false;
};

} // namespace orvane::settings
