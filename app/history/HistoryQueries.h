#pragma once

// What the history window offers in its menus and which version a row shows:
// pure functions over records, modes and engine statuses.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/common/Uuid.h"
#include "core/history/HistoryRecord.h"
#include "core/settings/Mode.h"

namespace orvane::history::HistoryQueries {

// The mode names the records use (empty names left out): those of the
// configured modes in their order, then the others in character-code order.
std::vector<std::string> modeNamesInHistory(const std::set<std::string>& namesInUse, std::span<const Mode> modes);
// The configured modes that take their input from the voice.
std::vector<Mode> voiceModes(std::span<const Mode> modes);
// The engine ids of the catalog, in its order, that can run now (`canRun`).
std::vector<std::string> usableEngines(
    std::span<const std::string> catalog, const std::function<bool(const std::string&)>& canRun);

// The index of the version a row shows: the stored choice, at most the last
// index; the last (the current state) when nothing is stored.
std::size_t shownIndex(const std::map<Uuid, int>& shownVersion, const Uuid& id, std::size_t versionCount);
// The stored version a restore makes current for a shown index: the shown one,
// or the newest stored one when the current state is shown; none without versions.
std::optional<std::ptrdiff_t> restoreIndex(const HistoryRecord& record, std::size_t shown);

} // namespace orvane::history::HistoryQueries
