/*
 * Answers the application's questions about the settings document and makes the modes page's
 * edits. Most queries rest on find, a linear search of the mode list by id, and build on each
 * other. modeForDictation picks an id and hands it to modeOrDefault. effective lays a mode's
 * choices over a copy of the settings, and effectiveForEngine and languagesForEngine reuse it.
 * Language sets are fitted to what the engine supports with the model the settings choose for it.
 * The three edits change the given settings in place and keep the mode list, application rules and
 * deleted built-ins in step.
 */
#include "core/queries/SettingsQueries.h"

#include <algorithm>
#include <set>

#include "core/services/EngineCatalog.h"
#include "core/services/ModelChoice.h"
#include "core/common/TextServices.h"

namespace orvane {

std::string HotkeyID::forMode(const Uuid& modeID)
{
    // The id's string form follows a fixed prefix, so each mode gets its own identifier, distinct
    // from "main", "pasteLast" and "revert".
    return "mode-" + modeID.string();
}

namespace SettingsQueries {

namespace {

const Mode* find(const AppSettings& settings, const Uuid& id)
{
    const auto& list = settings.modes.list;
    auto found = std::find_if(list.begin(), list.end(), [&](const Mode& m) { return m.id == id; });
    // The pointer points into the settings' list and is valid only while that list is unchanged;
    // the public queries copy the mode out.
    return found == list.end() ? nullptr : &*found;
}

// The document's language as the engine, with the document's model for it, will take it.
LanguageSet fittedLanguage(const AppSettings& settings, std::string_view engineID)
{
    // Language support depends on the model as well as the engine, so the model these settings
    // choose for the engine is looked up first.
    const std::string model = ModelChoice::modelForEngine(settings, engineID);
    return EngineCatalog::languageSupport(engineID, model).normalized(settings.recognition.language);
}

} // namespace

std::optional<AppInsertionOverride> override(const AppSettings& settings, const std::optional<std::string>& bundleID)
{
    if (!bundleID)
        return std::nullopt;
    const auto& overrides = settings.insertion.appOverrides;
    auto found = std::find_if(
        overrides.begin(), overrides.end(), [&](const AppInsertionOverride& o) { return o.bundleID == *bundleID; });
    if (found == overrides.end())
        return std::nullopt;
    return *found;
}

std::optional<Mode> mode(const AppSettings& settings, const Uuid& id)
{
    if (const Mode* found = find(settings, id))
        return *found;
    return std::nullopt;
}

std::optional<Mode> modeNamed(const AppSettings& settings, std::string_view text)
{
    // Text that parses as an id is tried as an id first. Name matching runs only when no mode has
    // that id.
    if (auto id = Uuid::parse(text))
        if (const Mode* found = find(settings, *id))
            return *found;
    for (const Mode& m : settings.modes.list)
        if (TextServices::equalsCaseInsensitive(m.name, text))
            return m;
    return std::nullopt;
}

Mode modeOrDefault(const AppSettings& settings, const std::optional<Uuid>& id)
{
    if (id)
        if (const Mode* found = find(settings, *id))
            return *found;
    // An id that is absent or names no mode falls to the active mode, then the first mode.
    if (const Mode* active = find(settings, settings.modes.activeID))
        return *active;
    if (!settings.modes.list.empty())
        return settings.modes.list.front();
    // Reached only when the mode list is empty.
    return Mode::clean();
}

Mode modeForDictation(const AppSettings& settings, const std::optional<Uuid>& explicitID,
    const std::optional<std::string>& bundleID, const std::optional<std::string>& url)
{
    std::optional<Uuid> chosen = explicitID;
    // Application rules are consulted only without an explicit id and with automatic choice on;
    // they may pick nothing.
    if (!chosen && settings.modes.autoByApp)
        chosen = AppRule::resolve(settings.modes.appRules, bundleID, url);
    // An id that names no mode still falls back through modeOrDefault, to the active mode and on.
    return modeOrDefault(settings, chosen.value_or(settings.modes.activeID));
}

AppSettings effective(const AppSettings& settings, const Mode& mode)
{
    AppSettings result = settings;
    // A mode's model is applied only together with its engine, since models are stored per engine
    // id.
    if (mode.engineID) {
        result.recognition.activeEngineID = *mode.engineID;
        if (mode.engineModel)
            result.recognition.engineModels[*mode.engineID] = *mode.engineModel;
    }
    if (mode.language)
        result.recognition.language = *mode.language;
    if (mode.useVAD)
        result.recognition.useVAD = *mode.useVAD;
    if (mode.playback)
        result.audio.playback = *mode.playback;
    return result;
}

AppSettings effectiveForEngine(const AppSettings& settings, std::string_view engineID)
{
    // The active engine keeps the document's settings even when a mode names it too.
    if (engineID == settings.recognition.activeEngineID)
        return settings;
    // The first mode in stored order that names the engine decides; later ones are ignored.
    for (const Mode& m : settings.modes.list)
        if (m.engineID == engineID)
            return effective(settings, m);
    return settings;
}

std::vector<std::string> engineIDsInUse(const AppSettings& settings)
{
    // The active engine always comes first. Modes without an engine add nothing, since they
    // dictate with the active one.
    std::vector<std::string> ids{settings.recognition.activeEngineID};
    for (const Mode& m : settings.modes.list)
        if (m.engineID && std::find(ids.begin(), ids.end(), *m.engineID) == ids.end())
            ids.push_back(*m.engineID);
    return ids;
}

std::vector<LanguageSet> languagesForEngine(const AppSettings& settings, std::string_view engineID)
{
    std::vector<LanguageSet> sets{fittedLanguage(settings, engineID)};
    for (const Mode& m : settings.modes.list) {
        // Each mode is judged by its effective settings, so a mode without an engine counts toward
        // the active engine.
        const AppSettings inMode = effective(settings, m);
        if (inMode.recognition.activeEngineID != engineID)
            continue;
        LanguageSet set = fittedLanguage(inMode, engineID);
        // Sets are compared after fitting, so two requests that the engine fits to the same set
        // give one entry.
        if (std::find(sets.begin(), sets.end(), set) == sets.end())
            sets.push_back(std::move(set));
    }
    return sets;
}

TranscriptionOptions transcriptionOptions(const AppSettings& settings, std::string_view engineID)
{
    TranscriptionOptions options;
    options.language = fittedLanguage(settings, engineID);
    options.terms = settings.text.dictionary.terms();
    options.useVAD = settings.recognition.useVAD;
    return options;
}

std::vector<ModeHotkey> modeHotkeys(const AppSettings& settings)
{
    std::vector<ModeHotkey> pairs;
    for (const Mode& m : settings.modes.list)
        if (m.id != settings.modes.activeID && m.hotkey)
            pairs.push_back({m.id, *m.hotkey});
    return pairs;
}

std::vector<AssignedHotkey> assignedHotkeys(const AppSettings& settings)
{
    const HotkeyPrefs& hotkeys = settings.hotkeys;
    // The main hotkey is always listed first; the paste-last and revert hotkeys follow only when
    // set.
    std::vector<AssignedHotkey> pairs{{std::string(HotkeyID::main), hotkeys.main}};
    if (hotkeys.pasteLast)
        pairs.push_back({std::string(HotkeyID::pasteLast), *hotkeys.pasteLast});
    if (hotkeys.revert)
        pairs.push_back({std::string(HotkeyID::revert), *hotkeys.revert});
    for (const ModeHotkey& pair : modeHotkeys(settings))
        pairs.push_back({HotkeyID::forMode(pair.modeID), pair.hotkey});
    return pairs;
}

bool hotkeyIsShared(const AppSettings& settings, std::string_view identifier)
{
    const auto pairs = assignedHotkeys(settings);
    auto named
        = std::find_if(pairs.begin(), pairs.end(), [&](const AssignedHotkey& p) { return p.identifier == identifier; });
    // An identifier that names no assigned hotkey is never shared.
    if (named == pairs.end())
        return false;
    return std::any_of(pairs.begin(), pairs.end(),
        [&](const AssignedHotkey& p) { return p.identifier != identifier && p.hotkey == named->hotkey; });
}

void makeDefaultMode(AppSettings& settings, const Uuid& id)
{
    auto& list = settings.modes.list;
    auto found = std::find_if(list.begin(), list.end(), [&](const Mode& m) { return m.id == id; });
    if (found == list.end())
        return;
    settings.modes.activeID = id;
    // The active mode's own hotkey would never be assigned, since modeHotkeys leaves the active
    // mode out, so it is cleared.
    found->hotkey.reset();
}

void deleteMode(AppSettings& settings, const Uuid& id)
{
    ModePrefs& modes = settings.modes;
    // The active mode and unknown ids are left alone, so the active id always names a mode the
    // list keeps.
    if (id == modes.activeID || !find(settings, id))
        return;
    // Read before the erase, since the mode is gone afterwards.
    const bool wasBuiltin
        = std::any_of(modes.list.begin(), modes.list.end(), [&](const Mode& m) { return m.id == id && m.isBuiltin; });
    std::erase_if(modes.list, [&](const Mode& m) { return m.id == id; });
    // Rules choosing the removed mode are dropped, so no rule picks an id that names no mode.
    std::erase_if(modes.appRules, [&](const AppRule& r) { return r.modeID == id; });
    if (wasBuiltin
        && std::find(modes.deletedBuiltins.begin(), modes.deletedBuiltins.end(), id) == modes.deletedBuiltins.end())
        modes.deletedBuiltins.push_back(id);
}

void restoreBuiltinModes(AppSettings& settings)
{
    ModePrefs& modes = settings.modes;
    // The record is copied before being cleared, because the rule loop below still needs it.
    const std::set<Uuid> deleted(modes.deletedBuiltins.begin(), modes.deletedBuiltins.end());
    modes.deletedBuiltins.clear();
    // The list is merged with the built-ins on every call, whether or not any deletion was
    // recorded.
    modes.list = Mode::mergingBuiltins(std::move(modes.list), {});
    // Without recorded deletions there are no default rules to restore.
    if (deleted.empty())
        return;
    for (const AppRule& rule : AppRule::defaults()) {
        if (!deleted.contains(rule.modeID))
            continue;
        const bool present = std::any_of(modes.appRules.begin(), modes.appRules.end(),
            [&](const AppRule& r) { return r.bundleID == rule.bundleID && r.urlHost == rule.urlHost; });
        if (!present)
            modes.appRules.push_back(rule);
    }
}

} // namespace SettingsQueries
} // namespace orvane
