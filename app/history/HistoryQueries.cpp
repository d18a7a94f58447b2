/*
 * Free functions that answer the history window's menu and version questions from plain inputs and
 * keep no state between calls. They pick the mode names to offer, the modes that take voice input
 * and the engines that can run, and they choose which version a row shows and which one a restore
 * targets.
 */
#include "app/history/HistoryQueries.h"

#include <algorithm>
#include <set>

namespace orvane::history::HistoryQueries {

std::vector<std::string> modeNamesInHistory(const std::set<std::string>& namesInUse, std::span<const Mode> modes)
{
    std::set<std::string> names = namesInUse;
    // Records with no mode add no menu entry.
    names.erase(std::string());
    std::vector<std::string> out;
    for (const Mode& mode : modes)
        if (names.erase(mode.name) > 0)
            out.push_back(mode.name);
    // std::set orders by byte, which for UTF-8 is code point order.
    out.insert(out.end(), names.begin(), names.end());
    return out;
}

std::vector<Mode> voiceModes(std::span<const Mode> modes)
{
    std::vector<Mode> out;
    for (const Mode& mode : modes)
        if (mode.inputKind() == Mode::Input::voice)
            out.push_back(mode);
    return out;
}

std::vector<std::string> usableEngines(
    std::span<const std::string> catalog, const std::function<bool(const std::string&)>& canRun)
{
    std::vector<std::string> out;
    for (const std::string& id : catalog)
        if (canRun(id))
            out.push_back(id);
    return out;
}

std::size_t shownIndex(const std::map<Uuid, int>& shownVersion, const Uuid& id, std::size_t versionCount)
{
    // A versionCount of 0 gives 0 instead of wrapping. With 3 versions, a stored 5 gives min(5, 2)
    // = 2, and a stored -1 or no entry gives 2.
    const std::size_t last = versionCount == 0 ? 0 : versionCount - 1;
    const auto found = shownVersion.find(id);
    if (found == shownVersion.end() || found->second < 0)
        return last;
    return std::min(static_cast<std::size_t>(found->second), last);
}

std::optional<std::ptrdiff_t> restoreIndex(const HistoryRecord& record, std::size_t shown)
{
    if (!record.versions || record.versions->empty())
        return std::nullopt;
    // Clamped into the stored versions. With 3 stored versions, a shown index of 3 (the current
    // state) restores index 2.
    return static_cast<std::ptrdiff_t>(std::min(shown, record.versions->size() - 1));
}

} // namespace orvane::history::HistoryQueries
