#pragma once

// The plain text a dragged form chip carries: "orvane-form|", the entry's id
// in its 36-character form, "|", then the form exactly as stored (it may hold
// further "|").

#include <optional>
#include <string>
#include <string_view>

#include "core/common/Uuid.h"

namespace orvane::settings {

struct FormPayload {
    static constexpr std::string_view prefix = "orvane-form|";

    Uuid entryID;
    std::string form;

    std::string text() const;
    // Absent unless the text has the prefix, a "|" after the id and an id that parses.
    static std::optional<FormPayload> parse(std::string_view text);

    friend bool operator==(const FormPayload&, const FormPayload&) = default;
};

} // namespace orvane::settings
