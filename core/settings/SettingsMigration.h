#pragma once

// Migration of stored settings documents, on generic JSON values.

#include <array>
#include <string_view>

#include "core/common/Dates.h"
#include "core/common/Json.h"

namespace orvane::SettingsMigration {

// Where a key of the older flat layout lives in the grouped layout.
struct MapRow {
    std::string_view flatKey;
    std::string_view group;
    std::string_view key;
};

extern const std::array<MapRow, 40> map;

// A stored object is in the flat layout when it is not empty, has no
// "hotkeys" and has a "mainHotkey".
bool isFlat(const json::Value& stored);

// Moves the keys of a flat object into their sections; keys without a row are
// dropped. A flat "inputDeviceUID" becomes a one-microphone priority list,
// last seen `now`, unless a list was stored.
json::Value flatToGrouped(const json::Value& flat, Date now);

// Drops the elements of the stored lists (modes, application rules, insertion
// overrides, microphones, dictionary entries) that do not read on their own;
// the others stay exactly as stored.
json::Value dropBrokenListElements(json::Value root);

} // namespace orvane::SettingsMigration
