/*
 * Exposes the per-application insertion overrides from the settings store as a Qt list model,
 * along with the running applications to pick from. The store observer triggers reload, which
 * copies the stored rows and tags each one with its bundle id and occurrence number. Edits and
 * removals find the row again in a fresh copy of the settings and write the whole copy back, which
 * in turn reloads the model. Running applications come from an injected service and are refreshed
 * only on request.
 */
#include "app/settings/general/AppOverridesModel.h"

#include "app/settings/general/CaseIndex.h"
#include "app/settings/general/GeneralSettingsModel.h"

#include <algorithm>

namespace orvane::settings {

AppOverridesModel::AppOverridesModel(SettingsStore& store, Services services, QObject* parent)
    : QAbstractListModel(parent)
    , store_(store)
    , services_(std::move(services))
    , observer_(store.addObserver([this] { reload(); }))
{
    // The observer fires only on later changes, so the initial rows are loaded here.
    reload();
    refreshRunningApps();
}

AppOverridesModel::~AppOverridesModel()
{
    store_.removeObserver(observer_);
}

void AppOverridesModel::reload()
{
    const auto& stored = store_.settings().insertion.appOverrides;
    // loaded_ forces the first reset even when the stored list is empty and already equal to
    // rows_.
    if (loaded_ && stored == rows_)
        return;
    loaded_ = true;
    std::vector<Key> keys;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto& id = stored[i].bundleID;
        // The occurrence counts earlier rows with the same bundle id. Bundles A, B, A get the keys
        // (A,0), (B,0), (A,1), so duplicate bundle ids still address distinct stored rows.
        const auto before = std::count_if(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(i),
            [&id](const AppInsertionOverride& o) { return o.bundleID == id; });
        keys.push_back({id, static_cast<int>(before)});
    }
    // Any change of the stored list resets the whole model.
    beginResetModel();
    rows_ = stored;
    keys_ = std::move(keys);
    endResetModel();
    emit changed();
}

int AppOverridesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant AppOverridesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case BundleIDRole: return QString::fromStdString(row.bundleID);
    case AppNameRole:
    case Qt::DisplayRole: return QString::fromStdString(row.appName);
    case MethodRole: return caseIndex(row.method);
    case PressEnterRole: return row.pressEnterAfter;
    case IconSourceRole: return services_.iconSource ? services_.iconSource(row.bundleID) : QString();
    // value() yields an empty string for a method index outside the titles.
    case MethodTitleRole: return methodTitles().value(caseIndex(row.method));
    default: return {};
    }
}

QHash<int, QByteArray> AppOverridesModel::roleNames() const
{
    return {{BundleIDRole, "bundleID"}, {AppNameRole, "appName"}, {MethodRole, "method"},
        {PressEnterRole, "pressEnter"}, {IconSourceRole, "iconSource"}, {MethodTitleRole, "methodTitle"}};
}

QStringList AppOverridesModel::runningAppNames() const
{
    QStringList names;
    for (const auto& app : running_)
        names.push_back(QString::fromStdString(app.name));
    return names;
}

QStringList AppOverridesModel::methodTitles()
{
    return GeneralSettingsModel::insertionMethodTitles();
}

QVariantList AppOverridesModel::methodOptions()
{
    return optionList(methodTitles());
}

void AppOverridesModel::refreshRunningApps()
{
    // Without a running-apps service, the list is empty.
    auto running = services_.runningApps ? services_.runningApps() : std::vector<RunningApp>{};
    // runningAppsChanged is emitted only when the list actually differs.
    if (running == running_)
        return;
    running_ = std::move(running);
    emit runningAppsChanged();
}

void AppOverridesModel::addRunningApp(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= running_.size())
        return;
    const RunningApp app = running_[static_cast<std::size_t>(index)];
    AppSettings next = store_.settings();
    auto& list = next.insertion.appOverrides;
    // An app that already has an override is not added again.
    if (std::any_of(list.begin(), list.end(), [&](const auto& o) { return o.bundleID == app.bundleID; }))
        return;
    // A new row uses paste insertion, the new-row delay and no Enter.
    list.push_back({app.bundleID, app.name, InsertionMethod::paste, newRowDelayMs, false});
    store_.set(std::move(next));
}

void AppOverridesModel::edit(int row, const std::function<void(AppInsertionOverride&)>& change)
{
    if (row < 0 || static_cast<std::size_t>(row) >= keys_.size())
        return;
    const Key key = keys_[static_cast<std::size_t>(row)];
    AppSettings next = store_.settings();
    int seen = 0;
    for (auto& entry : next.insertion.appOverrides) {
        if (entry.bundleID != key.bundleID)
            continue;
        // Matches are counted in the fresh copy, and only the key's occurrence is edited. If the
        // settings changed so that this occurrence no longer exists, nothing is written.
        if (seen++ == key.occurrence) {
            change(entry);
            store_.set(std::move(next));
            return;
        }
    }
}

void AppOverridesModel::chooseMethod(int row, int methodIndex)
{
    if (auto method = caseAt<InsertionMethod>(methodIndex))
        edit(row, [&](AppInsertionOverride& o) { o.method = *method; });
}

void AppOverridesModel::setPressEnter(int row, bool on)
{
    edit(row, [&](AppInsertionOverride& o) { o.pressEnterAfter = on; });
}

void AppOverridesModel::remove(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= keys_.size())
        return;
    // The id is copied before the store write, because that write reloads keys_.
    const std::string id = keys_[static_cast<std::size_t>(row)].bundleID;
    AppSettings next = store_.settings();
    // Every row with this bundle id is removed, not only the chosen occurrence.
    std::erase_if(next.insertion.appOverrides, [&id](const AppInsertionOverride& o) { return o.bundleID == id; });
    store_.set(std::move(next));
}

} // namespace orvane::settings
