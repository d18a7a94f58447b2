#pragma once

#include <string>

#include "core/common/Json.h"
#include "core/common/Uuid.h"

namespace orvane {

// A named group of dictionary entries.
struct DictionaryGroup {
    Uuid id;
    std::string name;

    // Both keys are written and both are required when reading.
    json::Value toJson() const;
    static DictionaryGroup fromJson(const json::Value& value); // throws OrvaneError::badResponse

    friend bool operator==(const DictionaryGroup&, const DictionaryGroup&) = default;
};

} // namespace orvane

template <>
struct std::hash<orvane::DictionaryGroup> {
    std::size_t operator()(const orvane::DictionaryGroup&) const noexcept;
};
