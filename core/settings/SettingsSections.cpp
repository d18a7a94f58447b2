/*
 * Converts each of the settings sections to and from JSON objects. Each toJson builds an object
 * from the fields, and nested records and enumerations supply their own JSON. Each fromJson reads
 * every key through the strict json::require* helpers and the local requireEnum and
 * requireArrayOf, so a missing key or wrong type throws and aborts the whole section.
 * Floating-point fields pass through json::finiteOr on write, with a default-constructed instance
 * supplying the fallback. TextPrefs is the one section whose nested reader,
 * UserDictionary::fromJson, tolerates an older layout instead of throwing.
 */
#include "core/settings/SettingsSections.h"

#include "core/settings/StoredJson.h"

namespace orvane {

namespace {

// Calls each element's toJson in order; an empty vector yields an empty JSON array, so the key is
// still written.
template <typename T>
json::Value arrayOf(const std::vector<T>& values)
{
    json::Value array = json::Value::array();
    for (const auto& value : values)
        array.push_back(value.toJson());
    return array;
}

// The key must be present and hold an array; each element goes through T::fromJson, and one
// unreadable element throws for the whole section rather than being skipped.
template <typename T>
std::vector<T> requireArrayOf(const json::Value& object, std::string_view key)
{
    return StoredJson::asArray(json::require(object, key), key, &T::fromJson);
}

// Reads the stored case name through enumFromJson. An unknown name throws, except for PillStyleID,
// where any string is accepted and unknown text reads as plain; a non-string value still throws
// there.
template <typename E>
E requireEnum(const json::Value& object, std::string_view key)
{
    return enumFromJson<E>(json::require(object, key));
}

} // namespace

// general

json::Value GeneralPrefs::toJson() const
{
    return json::Value{
        {"launchAtLogin", launchAtLogin},
        {"onboardingCompleted", onboardingCompleted},
        {"playSounds", playSounds},
        {"allowURLControl", allowURLControl},
        {"sendErrorReports", sendErrorReports},
        {"errorReportsAsked", errorReportsAsked},
    };
}

// The designated initializers follow the struct's declaration order, which C++ requires; every key
// is read with requireBool, so a missing key throws rather than taking the default.
GeneralPrefs GeneralPrefs::fromJson(const json::Value& value)
{
    return GeneralPrefs{
        .launchAtLogin = json::requireBool(value, "launchAtLogin"),
        .onboardingCompleted = json::requireBool(value, "onboardingCompleted"),
        .playSounds = json::requireBool(value, "playSounds"),
        .allowURLControl = json::requireBool(value, "allowURLControl"),
        .sendErrorReports = json::requireBool(value, "sendErrorReports"),
        .errorReportsAsked = json::requireBool(value, "errorReportsAsked"),
    };
}

// hotkeys

json::Value HotkeyPrefs::toJson() const
{
    // main and style are always written; an unset optional hotkey is left out entirely rather than
    // written as null.
    json::Value out{{"main", main.toJson()}, {"style", orvane::toJson(style)}};
    if (pasteLast)
        out["pasteLast"] = pasteLast->toJson();
    if (revert)
        out["revert"] = revert->toJson();
    return out;
}

HotkeyPrefs HotkeyPrefs::fromJson(const json::Value& value)
{
    // An absent key gives nullopt, matching how toJson omits an unset hotkey. A document without
    // "pasteLast" therefore reads as no paste-last hotkey, not as the Shift-F6 default.
    auto optionalHotkey = [&](std::string_view key) -> std::optional<HotkeySpec> {
        if (const json::Value* v = json::find(value, key))
            return HotkeySpec::fromJson(*v);
        return std::nullopt;
    };
    return HotkeyPrefs{
        .main = HotkeySpec::fromJson(json::require(value, "main")),
        .pasteLast = optionalHotkey("pasteLast"),
        .revert = optionalHotkey("revert"),
        .style = requireEnum<RecordingStyle>(value, "style"),
    };
}

// recognition

std::optional<std::string> RecognitionPrefs::fallbackEngineID() const
{
    // Treats the empty text as absent: "" gives nullopt, and "x" gives "x".
    if (fallbackEngine.empty())
        return std::nullopt;
    return fallbackEngine;
}

void RecognitionPrefs::setFallbackEngineID(std::optional<std::string> id)
{
    // Stores nullopt as the empty text. Setting either nullopt or "" makes fallbackEngineID()
    // return nullopt afterwards.
    fallbackEngine = std::move(id).value_or("");
}

json::Value RecognitionPrefs::toJson() const
{
    // Built only to supply the fallback value: a NaN cloudTimeoutSeconds is written as 15.
    const RecognitionPrefs defaults;
    return json::Value{
        {"language", language.toJson()},
        {"activeEngineID", activeEngineID},
        {"fallbackEngine", fallbackEngine},
        {"cloudTimeoutSeconds",
            json::finiteOr(cloudTimeoutSeconds, defaults.cloudTimeoutSeconds, "recognition.cloudTimeoutSeconds")},
        {"engineModels", engineModels},
        {"unloadModelAfterMinutes", unloadModelAfterMinutes},
        {"useVAD", useVAD},
        {"hallucinationFilter", hallucinationFilter},
        {"decodeWhileRecording", decodeWhileRecording},
        {"decodeWhileRecordingInCloud", decodeWhileRecordingInCloud},
    };
}

RecognitionPrefs RecognitionPrefs::fromJson(const json::Value& value)
{
    // engineModels must be a JSON object mapping engine ids to model names; an empty object gives
    // an empty map, and a non-string model throws with "engineModels" in the message.
    const json::Value& models = json::require(value, "engineModels");
    if (!models.is_object())
        throw OrvaneError::badResponse("wrong type: engineModels (expected object)");
    std::map<std::string, std::string> engineModels;
    for (const auto& [engine, model] : models.items())
        engineModels.emplace(engine, json::asString(model, "engineModels"));

    return RecognitionPrefs{
        .language = LanguageSet::fromJson(json::require(value, "language")),
        .activeEngineID = json::requireString(value, "activeEngineID"),
        .fallbackEngine = json::requireString(value, "fallbackEngine"),
        .cloudTimeoutSeconds = json::requireNumber(value, "cloudTimeoutSeconds"),
        .engineModels = std::move(engineModels),
        .unloadModelAfterMinutes = json::requireInt(value, "unloadModelAfterMinutes"),
        .useVAD = json::requireBool(value, "useVAD"),
        .hallucinationFilter = json::requireBool(value, "hallucinationFilter"),
        .decodeWhileRecording = json::requireBool(value, "decodeWhileRecording"),
        .decodeWhileRecordingInCloud = json::requireBool(value, "decodeWhileRecordingInCloud"),
    };
}

// text

json::Value TextPrefs::toJson() const
{
    return json::Value{{"dictionary", dictionary.toJson()}, {"learnFromCorrections", learnFromCorrections}};
}

TextPrefs TextPrefs::fromJson(const json::Value& value)
{
    return TextPrefs{
        .dictionary = UserDictionary::fromJson(json::require(value, "dictionary")),
        .learnFromCorrections = json::requireBool(value, "learnFromCorrections"),
    };
}

// ai

json::Value AIPrefs::toJson() const
{
    // A non-finite timeoutSeconds is written as this default of 8.
    const AIPrefs defaults;
    return json::Value{
        {"providerID", providerID},
        {"model", model},
        {"timeoutSeconds", json::finiteOr(timeoutSeconds, defaults.timeoutSeconds, "ai.timeoutSeconds")},
    };
}

AIPrefs AIPrefs::fromJson(const json::Value& value)
{
    return AIPrefs{
        .providerID = json::requireString(value, "providerID"),
        .model = json::requireString(value, "model"),
        .timeoutSeconds = json::requireNumber(value, "timeoutSeconds"),
    };
}

// modes

json::Value ModePrefs::toJson() const
{
    // Built-in mode ids the user deleted are written as UUID text through fromUuid, in their
    // stored order.
    json::Value deleted = json::Value::array();
    for (const auto& id : deletedBuiltins)
        deleted.push_back(StoredJson::fromUuid(id));
    return json::Value{
        {"activeID", StoredJson::fromUuid(activeID)},
        {"list", arrayOf(list)},
        {"appRules", arrayOf(appRules)},
        {"autoByApp", autoByApp},
        {"deletedBuiltins", std::move(deleted)},
    };
}

// activeID must be valid UUID text; it is not checked against the ids in list. Each element of
// deletedBuiltins must also be UUID text, and a bad one fails the section under the name
// "deletedBuiltins".
ModePrefs ModePrefs::fromJson(const json::Value& value)
{
    return ModePrefs{
        .activeID = StoredJson::requireUuid(value, "activeID"),
        .list = requireArrayOf<Mode>(value, "list"),
        .appRules = requireArrayOf<AppRule>(value, "appRules"),
        .autoByApp = json::requireBool(value, "autoByApp"),
        .deletedBuiltins = StoredJson::asArray(json::require(value, "deletedBuiltins"), "deletedBuiltins",
            [](const json::Value& v) { return StoredJson::asUuid(v, "deletedBuiltins"); }),
    };
}

// insertion

json::Value InsertionPrefs::toJson() const
{
    return json::Value{
        {"method", orvane::toJson(method)},
        {"restoreClipboard", restoreClipboard},
        {"restoreDelayMs", restoreDelayMs},
        {"addSpaceAfter", addSpaceAfter},
        {"appOverrides", arrayOf(appOverrides)},
        {"enhancedAccessibilityForChromium", enhancedAccessibilityForChromium},
    };
}

// The overrides list is read strictly, so one unreadable override rejects the whole insertion
// section.
InsertionPrefs InsertionPrefs::fromJson(const json::Value& value)
{
    return InsertionPrefs{
        .method = requireEnum<InsertionMethod>(value, "method"),
        .restoreClipboard = json::requireBool(value, "restoreClipboard"),
        .restoreDelayMs = json::requireInt(value, "restoreDelayMs"),
        .addSpaceAfter = json::requireBool(value, "addSpaceAfter"),
        .appOverrides = requireArrayOf<AppInsertionOverride>(value, "appOverrides"),
        .enhancedAccessibilityForChromium = json::requireBool(value, "enhancedAccessibilityForChromium"),
    };
}

// overlay

json::Value OverlayPrefs::toJson() const
{
    return json::Value{
        {"anchor", orvane::toJson(anchor)},
        {"showLivePreview", showLivePreview},
        {"previewLines", previewLines},
        {"style", orvane::toJson(style)},
    };
}

OverlayPrefs OverlayPrefs::fromJson(const json::Value& value)
{
    // style is read leniently as described for requireEnum, while anchor throws on an unknown
    // name.
    return OverlayPrefs{
        .anchor = requireEnum<OverlayAnchor>(value, "anchor"),
        .showLivePreview = json::requireBool(value, "showLivePreview"),
        .previewLines = json::requireInt(value, "previewLines"),
        .style = requireEnum<PillStyleID>(value, "style"),
    };
}

// audio

json::Value AudioPrefs::toJson() const
{
    // Non-finite values fall back to the defaults: boostTarget to 1.0 and handsFreeSilenceSeconds
    // to 0.
    const AudioPrefs defaults;
    return json::Value{
        {"micPriority", arrayOf(micPriority)},
        {"trimSilence", trimSilence},
        {"boostMic", boostMic},
        {"boostTarget", json::finiteOr(boostTarget, defaults.boostTarget, "audio.boostTarget")},
        {"handsFreeSilenceSeconds",
            json::finiteOr(handsFreeSilenceSeconds, defaults.handsFreeSilenceSeconds, "audio.handsFreeSilenceSeconds")},
        {"playback", orvane::toJson(playback)},
    };
}

AudioPrefs AudioPrefs::fromJson(const json::Value& value)
{
    // An empty micPriority array is valid; each element is read strictly through
    // KnownMic::fromJson.
    return AudioPrefs{
        .micPriority = requireArrayOf<KnownMic>(value, "micPriority"),
        .trimSilence = json::requireBool(value, "trimSilence"),
        .boostMic = json::requireBool(value, "boostMic"),
        .boostTarget = json::requireNumber(value, "boostTarget"),
        .handsFreeSilenceSeconds = json::requireNumber(value, "handsFreeSilenceSeconds"),
        .playback = requireEnum<PlaybackAction>(value, "playback"),
    };
}

// history

json::Value HistoryPrefs::toJson() const
{
    return json::Value{{"textRetentionDays", textRetentionDays}, {"audioRetentionDays", audioRetentionDays}};
}

HistoryPrefs HistoryPrefs::fromJson(const json::Value& value)
{
    return HistoryPrefs{
        .textRetentionDays = json::requireInt(value, "textRetentionDays"),
        .audioRetentionDays = json::requireInt(value, "audioRetentionDays"),
    };
}

} // namespace orvane
