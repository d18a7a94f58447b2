#pragma once

// The questions the application asks of the settings document, and the edits
// of its mode list that the modes page makes. Queries return new values and
// leave the document alone; the three edits change it in place. Nothing here
// fails: an id that matches nothing gives nothing, a fallback, or an unchanged
// document. Lists are walked in stored order and the first match wins.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/Uuid.h"
#include "core/engine/LanguageSet.h"
#include "core/engine/Transcript.h"
#include "core/settings/AppInsertionOverride.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Hotkey.h"
#include "core/settings/Mode.h"

namespace orvane {

// Names of the assigned hotkeys, as the hotkey recorder fields are identified.
namespace HotkeyID {
inline constexpr std::string_view main = "main";
inline constexpr std::string_view pasteLast = "pasteLast";
inline constexpr std::string_view revert = "revert";
// "mode-" followed by the mode's id in its stored upper-case form.
std::string forMode(const Uuid& modeID);
} // namespace HotkeyID

struct ModeHotkey {
    Uuid modeID;
    HotkeySpec hotkey;
    friend bool operator==(const ModeHotkey&, const ModeHotkey&) = default;
};

struct AssignedHotkey {
    std::string identifier; // see HotkeyID
    HotkeySpec hotkey;
    friend bool operator==(const AssignedHotkey&, const AssignedHotkey&) = default;
};

namespace SettingsQueries {

// The insertion override of an application, matched exactly by bundle id.
std::optional<AppInsertionOverride> override(const AppSettings& settings, const std::optional<std::string>& bundleID);

std::optional<Mode> mode(const AppSettings& settings, const Uuid& id);
// A mode found by its id text (either case) or, failing that, by its name
// compared without letter case. The text is only ever compared, never used
// as anything else.
std::optional<Mode> modeNamed(const AppSettings& settings, std::string_view text);
// The mode with the id, else the active mode, else the first mode, else the
// built-in clean mode.
Mode modeOrDefault(const AppSettings& settings, const std::optional<Uuid>& id = std::nullopt);

// The mode a dictation runs in: the one asked for explicitly, else the one the
// application rules pick for the focused application or page (only while
// automatic choice is on), else the active mode. An id that names no mode
// falls back as in modeOrDefault, to the active mode and on.
Mode modeForDictation(const AppSettings& settings, const std::optional<Uuid>& explicitID,
    const std::optional<std::string>& bundleID, const std::optional<std::string>& url);

// The settings to dictate with in a mode: its engine (and that engine's model),
// language, voice detection and playback, each only where the mode sets it.
AppSettings effective(const AppSettings& settings, const Mode& mode);
// The settings an engine runs with: unchanged for the active engine, else
// those of the first mode that names the engine, else unchanged.
AppSettings effectiveForEngine(const AppSettings& settings, std::string_view engineID);

// The active engine, then the engines the modes name, each once.
std::vector<std::string> engineIDsInUse(const AppSettings& settings);
// The language sets an engine must be prepared for: the document's language
// fitted to the engine, then what each mode that dictates with it asks for,
// without repeats.
std::vector<LanguageSet> languagesForEngine(const AppSettings& settings, std::string_view engineID);
TranscriptionOptions transcriptionOptions(const AppSettings& settings, std::string_view engineID);

// The modes' own hotkeys, the active mode's left out: the main hotkey serves it.
std::vector<ModeHotkey> modeHotkeys(const AppSettings& settings);
// Main, paste-last and revert (when set), then the modes' hotkeys.
std::vector<AssignedHotkey> assignedHotkeys(const AppSettings& settings);
// Whether another assigned hotkey has the same shortcut as the one named.
bool hotkeyIsShared(const AppSettings& settings, std::string_view identifier);

// Makes the mode active and clears its own hotkey; nothing for an unknown id.
void makeDefaultMode(AppSettings& settings, const Uuid& id);
// Removes the mode and the application rules that choose it, and remembers a
// deleted built-in mode; the active mode is never deleted.
void deleteMode(AppSettings& settings, const Uuid& id);
// Brings back every built-in mode missing from the list, and the default
// application rules of the built-ins that had been deleted.
void restoreBuiltinModes(AppSettings& settings);

} // namespace SettingsQueries
} // namespace orvane
