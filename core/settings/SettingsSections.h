#pragma once

// The ten sections of the settings document. Each default constructor gives
// that section's defaults. Each section writes every field under its own name
// (an absent optional hotkey is left out) and reads strictly: every field's key
// is required, except the optional hotkeys; a wrong type, an unknown stored
// name or an unreadable nested record throws OrvaneError::badResponse; other
// keys are ignored. A non-finite number is written as the field's default,
// with a warning in the log.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/common/Json.h"
#include "core/common/Uuid.h"
#include "core/engine/EngineID.h"
#include "core/engine/LanguageSet.h"
#include "core/settings/AppInsertionOverride.h"
#include "core/settings/AppRule.h"
#include "core/settings/Hotkey.h"
#include "core/settings/KnownMic.h"
#include "core/settings/Mode.h"
#include "core/settings/StoredEnums.h"
#include "core/settings/UserDictionary.h"

namespace orvane {

struct GeneralPrefs {
    bool launchAtLogin = true;
    bool onboardingCompleted = false;
    bool playSounds = true;
    bool allowURLControl = false;   // obey "orvane" URL-scheme commands
    bool sendErrorReports = false;  // consent to error reports
    bool errorReportsAsked = false; // the consent has been asked for

    json::Value toJson() const;
    static GeneralPrefs fromJson(const json::Value& value);
    friend bool operator==(const GeneralPrefs&, const GeneralPrefs&) = default;
};

struct HotkeyPrefs {
    HotkeySpec main = HotkeySpec::f6;
    std::optional<HotkeySpec> pasteLast = HotkeySpec(97, HotkeyModifiers::shift); // Shift-F6
    std::optional<HotkeySpec> revert;
    RecordingStyle style = RecordingStyle::hybrid;

    json::Value toJson() const;
    static HotkeyPrefs fromJson(const json::Value& value);
    friend bool operator==(const HotkeyPrefs&, const HotkeyPrefs&) = default;
};

struct RecognitionPrefs {
    LanguageSet language = LanguageSet::russianEnglish(); // empty: automatic
    std::string activeEngineID{EngineID::whisperTurboCompact};
    std::string fallbackEngine{EngineID::appleSpeech}; // empty: none
    double cloudTimeoutSeconds = 15;
    std::map<std::string, std::string> engineModels; // engine id to model name
    std::int64_t unloadModelAfterMinutes = 30;
    bool useVAD = true;
    bool hallucinationFilter = true;
    bool decodeWhileRecording = true;
    bool decodeWhileRecordingInCloud = false;

    // `fallbackEngine` with the empty text as absent; not stored.
    std::optional<std::string> fallbackEngineID() const;
    void setFallbackEngineID(std::optional<std::string> id);

    json::Value toJson() const;
    static RecognitionPrefs fromJson(const json::Value& value);
    friend bool operator==(const RecognitionPrefs&, const RecognitionPrefs&) = default;
};

struct TextPrefs {
    UserDictionary dictionary;
    bool learnFromCorrections = true;

    json::Value toJson() const;
    static TextPrefs fromJson(const json::Value& value);
    friend bool operator==(const TextPrefs&, const TextPrefs&) = default;
};

struct AIPrefs {
    std::string providerID{LLMProviderID::anthropic};
    std::string model; // empty: the provider's default
    double timeoutSeconds = 8;

    json::Value toJson() const;
    static AIPrefs fromJson(const json::Value& value);
    friend bool operator==(const AIPrefs&, const AIPrefs&) = default;
};

struct ModePrefs {
    Uuid activeID = Mode::cleanID();
    std::vector<Mode> list = Mode::builtins();
    std::vector<AppRule> appRules = AppRule::defaults();
    bool autoByApp = true;
    std::vector<Uuid> deletedBuiltins; // built-in modes the user deleted

    json::Value toJson() const;
    static ModePrefs fromJson(const json::Value& value);
    friend bool operator==(const ModePrefs&, const ModePrefs&) = default;
};

struct InsertionPrefs {
    InsertionMethod method = InsertionMethod::paste;
    bool restoreClipboard = true;
    std::int64_t restoreDelayMs = 400;
    bool addSpaceAfter = false;
    std::vector<AppInsertionOverride> appOverrides = AppInsertionOverride::defaults();
    bool enhancedAccessibilityForChromium = true;

    json::Value toJson() const;
    static InsertionPrefs fromJson(const json::Value& value);
    friend bool operator==(const InsertionPrefs&, const InsertionPrefs&) = default;
};

struct OverlayPrefs {
    OverlayAnchor anchor = OverlayAnchor::caret;
    bool showLivePreview = true;
    std::int64_t previewLines = 3;
    PillStyleID style = PillStyleID::plain;

    json::Value toJson() const;
    static OverlayPrefs fromJson(const json::Value& value);
    friend bool operator==(const OverlayPrefs&, const OverlayPrefs&) = default;
};

struct AudioPrefs {
    std::vector<KnownMic> micPriority;
    bool trimSilence = true;
    bool boostMic = true;
    double boostTarget = 1.0;           // input volume while recording, fraction of full scale
    double handsFreeSilenceSeconds = 0; // 0: never stop on silence
    PlaybackAction playback = PlaybackAction::lower;

    json::Value toJson() const;
    static AudioPrefs fromJson(const json::Value& value);
    friend bool operator==(const AudioPrefs&, const AudioPrefs&) = default;
};

struct HistoryPrefs {
    std::int64_t textRetentionDays = 30;
    std::int64_t audioRetentionDays = 1;

    json::Value toJson() const;
    static HistoryPrefs fromJson(const json::Value& value);
    friend bool operator==(const HistoryPrefs&, const HistoryPrefs&) = default;
};

} // namespace orvane
