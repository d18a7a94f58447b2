/*
 * Glue for the what's-new display. It reads the version and name from the bundle's info
 * dictionary, asks a WhatsNewTracker which releases are pending, and builds headings from a small
 * Russian string table. takeUpdate() consumes the pending releases by marking the current version
 * seen, while hasUpdate() only asks.
 */
#include "core/changelog/WhatsNew.h"

#include <algorithm>
#include <map>

namespace orvane::WhatsNew {

std::string currentVersion(const nlohmann::json& info)
{
    if (info.is_object()) {
        auto entry = info.find("CFBundleShortVersionString");
        if (entry != info.end() && entry->is_string())
            return entry->get<std::string>();
    }
    // A missing or non-string version reads as "0", and a non-object info is treated the same way.
    return "0";
}

std::string applicationName(const nlohmann::json& info)
{
    if (info.is_object()) {
        auto entry = info.find("CFBundleName");
        if (entry != info.end() && entry->is_string())
            return entry->get<std::string>();
    }
    return {};
}

void rememberIfFresh(WhatsNewTracker& tracker, std::string_view current)
{
    // Records the current version only when the tracker has none recorded yet.
    if (!tracker.lastSeenVersion())
        tracker.markSeen(current);
}

std::vector<Changelog::Release> takeUpdate(
    const std::optional<Changelog>& changelog, WhatsNewTracker& tracker, std::string_view current)
{
    std::vector<Changelog::Release> releases;
    if (changelog)
        releases = tracker.pending(*changelog, current);
    // Marked seen even when there is no changelog or nothing was pending.
    tracker.markSeen(current);
    return releases;
}

bool hasUpdate(const std::optional<Changelog>& changelog, const WhatsNewTracker& tracker, std::string_view current)
{
    return changelog && !tracker.pending(*changelog, current).empty();
}

std::vector<Changelog::Release> history(const std::optional<Changelog>& changelog)
{
    return changelog ? changelog->released() : std::vector<Changelog::Release>{};
}

std::string heading(std::string_view title, std::string_view applicationName)
{
    if (applicationName.empty())
        return std::string(title);
    // With title "Что нового" and name "App", this gives "Что нового в App".
    return format(localized("%@ in %@"), {title, applicationName});
}

std::string localized(std::string_view key)
{
    // Unknown keys come back unchanged; every known key maps to Russian, whatever the locale.
    static const std::map<std::string_view, std::string_view> table{
        {"What's New…", "Что нового…"},
        {"What's New", "Что нового"},
        {"Change History", "История изменений"},
        {"%@ in %@", "%@ в %@"},
        {"Nothing here yet.", "Здесь пока ничего нет."},
        {"Version %@", "Версия %@"},
        {"Got It", "Понятно"},
    };
    auto found = table.find(key);
    return std::string(found == table.end() ? key : found->second);
}

std::string format(std::string_view pattern, std::initializer_list<std::string_view> arguments)
{
    std::string out;
    auto next = arguments.begin();
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::size_t at = pattern.find("%@", i);
        if (at == std::string_view::npos)
            break;
        out.append(pattern.substr(i, at - i));
        // Placeholders beyond the arguments become empty and surplus arguments are ignored; a lone
        // '%' stays, and the text after the last "%@" is appended at the end.
        if (next != arguments.end())
            out.append(*next++);
        i = at + 2;
    }
    out.append(pattern.substr(std::min(i, pattern.size())));
    return out;
}

} // namespace orvane::WhatsNew
