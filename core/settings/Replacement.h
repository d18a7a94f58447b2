#pragma once

#include <string>

#include "core/common/Json.h"
#include "core/common/Uuid.h"

namespace orvane {

// One replacement rule of the replacement text step: `from` is written as
// `to`. Derived from the dictionary's replacement entries; also the element of
// the dictionary's older stored layout.
struct Replacement {
    Uuid id;
    std::string from;
    std::string to;
    bool caseSensitive = false; // false: `from` matches in any letter case

    // All four keys are written and all four are required when reading.
    json::Value toJson() const;
    static Replacement fromJson(const json::Value& value); // throws OrvaneError::badResponse

    friend bool operator==(const Replacement&, const Replacement&) = default;
};

} // namespace orvane

template <>
struct std::hash<orvane::Replacement> {
    std::size_t operator()(const orvane::Replacement&) const noexcept;
};
