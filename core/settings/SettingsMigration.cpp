/*
 * Prepares a stored settings document for reading. flatToGrouped moves each key of the older flat
 * layout into its section and field as the map table directs, and it builds the microphone list
 * from a stored device id. dropBrokenListElements filters five stored lists, keeping only the
 * elements that read as their type, so a broken element drops out on its own and does not fail its
 * whole section. isFlat tells which layout a document uses.
 */
#include "core/settings/SettingsMigration.h"

#include "core/common/OrvaneError.h"
#include "core/settings/AppInsertionOverride.h"
#include "core/settings/AppRule.h"
#include "core/settings/DictionaryEntry.h"
#include "core/settings/KnownMic.h"
#include "core/settings/Mode.h"

namespace orvane::SettingsMigration {

// Each row gives an older flat key, then the section and field it moves to. Some fields are
// renamed on the way, for example cloudModels becomes engineModels. A flat key absent from this
// table is not carried into the grouped document.
constexpr std::array<MapRow, 40> map{{
    {"mainHotkey", "hotkeys", "main"},
    {"pasteLastHotkey", "hotkeys", "pasteLast"},
    {"revertHotkey", "hotkeys", "revert"},
    {"recordingStyle", "hotkeys", "style"},
    {"language", "recognition", "language"},
    {"activeEngineID", "recognition", "activeEngineID"},
    {"fallbackEngine", "recognition", "fallbackEngine"},
    {"cloudTimeoutSeconds", "recognition", "cloudTimeoutSeconds"},
    {"cloudModels", "recognition", "engineModels"},
    {"unloadModelAfterMinutes", "recognition", "unloadModelAfterMinutes"},
    {"useVAD", "recognition", "useVAD"},
    {"hallucinationFilter", "recognition", "hallucinationFilter"},
    {"playSounds", "general", "playSounds"},
    {"launchAtLogin", "general", "launchAtLogin"},
    {"onboardingCompleted", "general", "onboardingCompleted"},
    {"insertionMethod", "insertion", "method"},
    {"restoreClipboard", "insertion", "restoreClipboard"},
    {"clipboardRestoreDelayMs", "insertion", "restoreDelayMs"},
    {"addSpaceAfter", "insertion", "addSpaceAfter"},
    {"appOverrides", "insertion", "appOverrides"},
    {"overlayAnchor", "overlay", "anchor"},
    {"showLivePreview", "overlay", "showLivePreview"},
    {"previewLines", "overlay", "previewLines"},
    {"removeFillers", "text", "removeFillers"},
    {"dictionary", "text", "dictionary"},
    {"activeModeID", "modes", "activeID"},
    {"modes", "modes", "list"},
    {"appRules", "modes", "appRules"},
    {"autoModeByApp", "modes", "autoByApp"},
    {"llmProviderID", "ai", "providerID"},
    {"llmModel", "ai", "model"},
    {"llmTimeoutSeconds", "ai", "timeoutSeconds"},
    {"micPriority", "audio", "micPriority"},
    {"trimSilence", "audio", "trimSilence"},
    {"boostMicVolume", "audio", "boostMic"},
    {"boostMicTarget", "audio", "boostTarget"},
    {"handsFreeSilenceSeconds", "audio", "handsFreeSilenceSeconds"},
    {"lowerVolumeWhileRecording", "audio", "lowerOutputVolume"},
    {"historyTextRetentionDays", "history", "textRetentionDays"},
    {"historyAudioRetentionDays", "history", "audioRetentionDays"},
}};

namespace {

// Whether one element reads as a value of its list's type.
template <typename T>
bool reads(const json::Value& element)
{
    // Only an OrvaneError marks an element as broken; any other exception propagates out of this
    // function.
    try {
        (void)T::fromJson(element);
        return true;
    } catch (const OrvaneError&) {
        return false;
    }
}

// Locates one list, at root[section][list], or at root[section][inner][list] when inner is set,
// together with the test its elements must pass.
struct CheckedList {
    std::string_view section;
    std::string_view inner; // empty: the list sits in the section itself
    std::string_view list;
    bool (*elementReads)(const json::Value&);
};

constexpr std::array<CheckedList, 5> checkedLists{{
    {"modes", "", "list", &reads<Mode>},
    {"modes", "", "appRules", &reads<AppRule>},
    {"insertion", "", "appOverrides", &reads<AppInsertionOverride>},
    {"audio", "", "micPriority", &reads<KnownMic>},
    {"text", "dictionary", "entries", &reads<DictionaryEntry>},
}};

json::Value* member(json::Value& object, std::string_view key)
{
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Any missing or mistyped level along the path leaves the document unchanged; only an existing
// array is filtered.
void clean(json::Value& root, const CheckedList& row)
{
    json::Value* section = member(root, row.section);
    if (!section || !section->is_object())
        return;
    json::Value* container = section;
    if (!row.inner.empty()) {
        if (section->empty())
            return;
        container = member(*section, row.inner);
        if (!container || !container->is_object())
            return;
    }
    json::Value* list = member(*container, row.list);
    if (!list || !list->is_array())
        return;
    // Moves each readable element into a fresh array, so every element is tested once and the
    // survivors keep their original order.
    json::Value kept = json::Value::array();
    for (auto& element : *list)
        if (row.elementReads(element))
            kept.push_back(std::move(element));
    *list = std::move(kept);
}

} // namespace

bool isFlat(const json::Value& stored)
{
    // A document is flat only when it holds mainHotkey and has no hotkeys section. An empty
    // object, or a grouped document that still carries a stray mainHotkey, is not converted.
    return stored.is_object() && !stored.empty() && !stored.contains("hotkeys") && stored.contains("mainHotkey");
}

json::Value flatToGrouped(const json::Value& flat, Date now)
{
    json::Value grouped = json::Value::object();
    // Example: {"mainHotkey": h, "useVAD": true} becomes {"hotkeys": {"main": h}, "recognition":
    // {"useVAD": true}}. Values are carried over unchanged, with no check that they read.
    for (const auto& row : map) {
        auto it = flat.find(row.flatKey);
        if (it != flat.end())
            grouped[std::string(row.group)][std::string(row.key)] = *it;
    }
    auto device = flat.find("inputDeviceUID");
    if (device != flat.end() && device->is_string()) {
        auto audio = grouped.find("audio");
        // A micPriority list carried over by the map takes precedence. Otherwise the old single
        // device becomes a one-entry list, named by its uid, not Bluetooth, and last seen at now.
        if (audio == grouped.end() || !audio->contains("micPriority")) {
            const std::string& uid = device->get_ref<const std::string&>();
            grouped["audio"]["micPriority"] = json::Value::array({KnownMic{uid, uid, false, now}.toJson()});
        }
    }
    return grouped;
}

json::Value dropBrokenListElements(json::Value root)
{
    // Each row is cleaned independently, in table order; a row whose path is absent leaves the
    // document untouched.
    for (const auto& row : checkedLists)
        clean(root, row);
    return root;
}

} // namespace orvane::SettingsMigration
