#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/common/Json.h"
#include "core/common/Uuid.h"

namespace orvane {

// One term of the user dictionary: the ways it is written (the first is its
// main form) and, optionally, the text every form is replaced with.
struct DictionaryEntry {
    Uuid id;
    std::vector<std::string> forms;
    std::optional<std::string> replacement; // used when not blank
    bool caseSensitive = false;             // copied into the derived replacement rules
    std::optional<Uuid> groupID;            // absent, or naming no group: ungrouped

    // The entry with the one form `phrase`, untrimmed.
    static DictionaryEntry withPhrase(Uuid id, std::string phrase, std::optional<std::string> replacement = {},
        bool caseSensitive = false, std::optional<Uuid> groupID = {});

    // The first form, or the empty text when there is none.
    std::string phrase() const;
    // Every form trimmed of white space and line breaks; empty results dropped,
    // order and duplicates kept.
    std::vector<std::string> cleanForms() const;
    // A replacement is present and not blank (horizontal white space).
    bool isReplacement() const;

    // Written with "phrase" (the main form) beside "forms" for older readers.
    json::Value toJson() const;
    // Every key may be missing or null (a missing "forms" falls back to the
    // older "phrase"); a key of the wrong type throws OrvaneError::badResponse.
    static DictionaryEntry fromJson(const json::Value& value);

    friend bool operator==(const DictionaryEntry&, const DictionaryEntry&) = default;
};

} // namespace orvane

template <>
struct std::hash<orvane::DictionaryEntry> {
    std::size_t operator()(const orvane::DictionaryEntry&) const noexcept;
};
