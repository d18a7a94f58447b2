/*
 * Builds the add menus' list from the session's windows and finds an application's icon from the
 * installed desktop entries. runningApps keeps regular windows with a stored id, skips further
 * windows of a process already seen, names each entry and sorts by composed name. appIcon tries
 * the stored id, then its Linux ids.
 */
#include "app/settings/helpers/RunningApps.h"

#include <QString>
#include <algorithm>
#include <set>

#include "platform/input/AppIDs.h"

namespace orvane::settings {

namespace {

// The canonically composed text, as UTF-8: comparing its bytes compares code points.
std::string composed(const std::string& text)
{
    // Form C normalisation makes a precomposed letter and its base-plus-accent spelling give the
    // same key.
    return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdString();
}

} // namespace

std::vector<RunningApp> runningApps(RunningWindows& windows, InstalledApplications& installed)
{
    struct Entry {
        RunningApp app;
        std::string key;
    };
    std::vector<Entry> entries;
    std::set<std::int32_t> seenProcesses;
    for (const RunningWindow& window : windows.list()) {
        if (!window.regular)
            continue;
        const auto id = AppIDs::storedID(window.app);
        if (!id)
            continue;
        // A pid of 0 is never deduplicated, so each such window gives its own entry.
        if (window.app.pid != 0 && !seenProcesses.insert(window.app.pid).second)
            continue;
        std::string name;
        // The desktop entry is looked up by app id first, then by window class; the first entry
        // with a non-empty name wins.
        for (const std::string* candidate : {&window.app.appID, &window.app.windowClass})
            if (name.empty() && !candidate->empty())
                if (const auto entry = installed.find(*candidate); entry && !entry->name.empty())
                    name = entry->name;
        if (name.empty())
            name = window.app.name.empty() ? *id : window.app.name;
        entries.push_back({{*id, name}, composed(name)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::vector<RunningApp> apps;
    for (auto& entry : entries)
        apps.push_back(std::move(entry.app));
    return apps;
}

std::optional<std::string> appIcon(InstalledApplications& installed, const std::string& bundleID)
{
    std::vector<std::string> candidates{bundleID};
    for (auto& id : AppIDs::linuxIDs(bundleID))
        candidates.push_back(std::move(id));
    for (const auto& candidate : candidates)
        if (const auto entry = installed.find(candidate))
            return entry->icon.empty() ? std::nullopt : std::optional(entry->icon);
    return std::nullopt;
}

QString appIconSource(InstalledApplications& installed, const std::string& bundleID)
{
    const auto icon = appIcon(installed, bundleID);
    return icon ? QStringLiteral("image://icon/") + QString::fromStdString(*icon) : QString();
}

} // namespace orvane::settings
