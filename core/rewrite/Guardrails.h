#pragma once

// Checks a language model's answer before it may replace dictated text: strips
// the wrappings models add (the transcript tags, a code fence, one layer of
// outer quotes per kind) and refuses an answer that stopped at the token limit,
// is empty, or opens like an assistant's reply that the user did not dictate.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/common/CaseNames.h"

namespace orvane::Guardrails {

enum class Rejection {
    truncated,
    empty,
    answeredInsteadOfEditing,
};

} // namespace orvane::Guardrails

template <>
struct orvane::CaseNames<orvane::Guardrails::Rejection> {
    using R = orvane::Guardrails::Rejection;
    static constexpr std::array<std::pair<R, std::string_view>, 3> table{{
        {R::truncated, "truncated"},
        {R::empty, "empty"},
        {R::answeredInsteadOfEditing, "answeredInsteadOfEditing"},
    }};
};

namespace orvane::Guardrails {

// The case name, as the dictation log writes it ("answeredInsteadOfEditing").
std::string_view caseName(Rejection rejection);

class Verdict {
public:
    static Verdict accept(std::string text) { return Verdict(std::move(text)); }
    static Verdict reject(Rejection rejection) { return Verdict(rejection); }

    bool isAccepted() const { return std::holds_alternative<std::string>(value_); }
    // The cleaned answer to use; absent for a rejection.
    std::optional<std::string> text() const;
    // Why the answer was refused; absent for an acceptance.
    std::optional<Rejection> rejection() const;

    friend bool operator==(const Verdict&, const Verdict&) = default;

private:
    explicit Verdict(std::variant<std::string, Rejection> value)
        : value_(std::move(value))
    {
    }

    std::variant<std::string, Rejection> value_;
};

// Lower-case openings of an assistant's reply ("here's the corrected", "вот перевод", …), in test order.
const std::vector<std::string>& assistantOpeners();

// The answer without its wrappings. Never fails.
std::string cleanOutput(std::string_view answer);

// The verdict on `rewritten`, the model's answer for the transcript `original`.
Verdict check(std::string_view original, std::string_view rewritten, bool truncated);

} // namespace orvane::Guardrails
