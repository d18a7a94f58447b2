/*
 * Writes and reads the whole settings document as one JSON object with ten sections, each
 * delegated to its own preference type's toJson and fromJson.
 */
#include "core/settings/AppSettings.h"

namespace orvane {

json::Value AppSettings::toJson() const
{
    // The section keys here must match those fromJson requires.
    return json::Value{
        {"general", general.toJson()},
        {"hotkeys", hotkeys.toJson()},
        {"recognition", recognition.toJson()},
        {"text", text.toJson()},
        {"ai", ai.toJson()},
        {"modes", modes.toJson()},
        {"insertion", insertion.toJson()},
        {"overlay", overlay.toJson()},
        {"audio", audio.toJson()},
        {"history", history.toJson()},
    };
}

AppSettings AppSettings::fromJson(const json::Value& value)
{
    // Every section is required, so a document missing any of the ten fails to load as a whole.
    // Errors inside a section come from that section's own fromJson.
    return AppSettings{
        .general = GeneralPrefs::fromJson(json::require(value, "general")),
        .hotkeys = HotkeyPrefs::fromJson(json::require(value, "hotkeys")),
        .recognition = RecognitionPrefs::fromJson(json::require(value, "recognition")),
        .text = TextPrefs::fromJson(json::require(value, "text")),
        .ai = AIPrefs::fromJson(json::require(value, "ai")),
        .modes = ModePrefs::fromJson(json::require(value, "modes")),
        .insertion = InsertionPrefs::fromJson(json::require(value, "insertion")),
        .overlay = OverlayPrefs::fromJson(json::require(value, "overlay")),
        .audio = AudioPrefs::fromJson(json::require(value, "audio")),
        .history = HistoryPrefs::fromJson(json::require(value, "history")),
    };
}

} // namespace orvane
