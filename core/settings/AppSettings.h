#pragma once

#include <string_view>

#include "core/common/Dates.h"
#include "core/common/Json.h"
#include "core/settings/SettingsSections.h"

namespace orvane {

// The application's one settings document: a plain value, copied out, changed
// and handed back whole. Stored as one JSON object under "orvane.settings.v1".
struct AppSettings {
    GeneralPrefs general;
    HotkeyPrefs hotkeys;
    RecognitionPrefs recognition;
    TextPrefs text;
    AIPrefs ai;
    ModePrefs modes;
    InsertionPrefs insertion;
    OverlayPrefs overlay;
    AudioPrefs audio;
    HistoryPrefs history;

    // One object with the ten sections. Never fails: a non-finite number is
    // written as its field's default, with a warning in the log.
    json::Value toJson() const;
    // The strict reading: all ten sections required; any unreadable value
    // throws OrvaneError::badResponse.
    static AppSettings fromJson(const json::Value& value);

    // Reads stored bytes of any age or state; never fails. Bytes that are not
    // a JSON object give the defaults; the older flat layout is migrated; a
    // broken list element is dropped; a value that cannot be read takes its
    // default; every other stored value is kept. `now` stamps a microphone
    // taken over from the flat layout.
    static AppSettings decodeTolerant(std::string_view bytes, Date now = Dates::now());

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

} // namespace orvane
