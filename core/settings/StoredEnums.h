#pragma once

// Small choices that the settings store by name. Every enumeration here has a
// fixed list of cases and one stored name per case (its CaseNames table); the
// names are part of the stored format of the settings.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/common/CaseNames.h"
#include "core/common/Json.h"
#include "core/common/OrvaneError.h"

namespace orvane {

enum class RecordingStyle { hybrid, hold, toggle };
enum class InsertionMethod { paste, accessibility, copyOnly };
enum class PlaybackAction { keep, pause, lower, mute };
enum class PillStyleID { plain, pencil };
enum class OverlayAnchor { caret, mouse, bottomCenter };

template <>
struct CaseNames<RecordingStyle> {
    static constexpr std::array<std::pair<RecordingStyle, std::string_view>, 3> table{{
        {RecordingStyle::hybrid, "hybrid"},
        {RecordingStyle::hold, "hold"},
        {RecordingStyle::toggle, "toggle"},
    }};
};

template <>
struct CaseNames<InsertionMethod> {
    static constexpr std::array<std::pair<InsertionMethod, std::string_view>, 3> table{{
        {InsertionMethod::paste, "paste"},
        {InsertionMethod::accessibility, "accessibility"},
        {InsertionMethod::copyOnly, "copyOnly"},
    }};
};

template <>
struct CaseNames<PlaybackAction> {
    static constexpr std::array<std::pair<PlaybackAction, std::string_view>, 4> table{{
        {PlaybackAction::keep, "keep"},
        {PlaybackAction::pause, "pause"},
        {PlaybackAction::lower, "lower"},
        {PlaybackAction::mute, "mute"},
    }};
};

template <>
struct CaseNames<PillStyleID> {
    static constexpr std::array<std::pair<PillStyleID, std::string_view>, 2> table{{
        {PillStyleID::plain, "plain"},
        {PillStyleID::pencil, "pencil"},
    }};
};

template <>
struct CaseNames<OverlayAnchor> {
    static constexpr std::array<std::pair<OverlayAnchor, std::string_view>, 3> table{{
        {OverlayAnchor::caret, "caret"},
        {OverlayAnchor::mouse, "mouse"},
        {OverlayAnchor::bottomCenter, "bottomCenter"},
    }};
};

// The stored name of a case (its name in CaseNames).
template <typename E>
constexpr std::string_view storedName(E value)
{
    return caseName(value);
}

// The case whose stored name equals `text` exactly; no legacy names.
template <typename E>
constexpr std::optional<E> fromStoredName(std::string_view text)
{
    return caseNamed<E>(text);
}

template <typename E>
json::Value toJson(E value)
{
    return json::Value(std::string(storedName(value)));
}

// Strict reading: a JSON string naming a case; anything else throws
// OrvaneError::badResponse. PillStyleID never fails on the text: "pen" and
// "pencil" read as pencil, every other text as plain.
template <typename E>
E enumFromJson(const json::Value& value)
{
    std::string text = json::asString(value, "enumeration");
    if constexpr (std::is_same_v<E, PillStyleID>) {
        return (text == "pen" || text == "pencil") ? PillStyleID::pencil : PillStyleID::plain;
    } else {
        if (auto c = fromStoredName<E>(text))
            return *c;
        throw OrvaneError::badResponse("unknown value: " + text);
    }
}

} // namespace orvane
