#pragma once

// Why a language model's rewrite was not used for a dictation. The text the
// user spoke is kept whenever one of these is reported.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/rewrite/Guardrails.h"
#include "core/common/CaseNames.h"
#include "core/common/OrvaneError.h"

namespace orvane {

class TextIssue {
public:
    enum class Case {
        aiRejected,      // the model answered, but the guardrails refused the answer
        aiFailed,        // the request failed (a cancellation included)
        aiTimedOut,      // no answer within the time limit
        aiNotConfigured, // no language-model provider is available for the step
    };

    static TextIssue aiRejected(Guardrails::Rejection rejection) { return TextIssue(Case::aiRejected, rejection, {}); }
    static TextIssue aiFailed(OrvaneError error) { return TextIssue(Case::aiFailed, {}, std::move(error)); }
    static TextIssue aiTimedOut() { return TextIssue(Case::aiTimedOut, {}, {}); }
    static TextIssue aiNotConfigured() { return TextIssue(Case::aiNotConfigured, {}, {}); }

    Case kind() const { return kind_; }
    // The case name ("aiRejected", …).
    std::string_view caseName() const;
    // The payload of aiRejected; absent otherwise.
    const std::optional<Guardrails::Rejection>& rejection() const { return rejection_; }
    // The payload of aiFailed; absent otherwise.
    const std::optional<OrvaneError>& error() const { return error_; }
    // True for aiFailed with OrvaneError::cancelled(): the caller gave up, nothing failed.
    bool isCancellation() const;

    friend bool operator==(const TextIssue&, const TextIssue&) = default;

private:
    TextIssue(Case kind, std::optional<Guardrails::Rejection> rejection, std::optional<OrvaneError> error)
        : kind_(kind)
        , rejection_(rejection)
        , error_(std::move(error))
    {
    }

    Case kind_;
    std::optional<Guardrails::Rejection> rejection_;
    std::optional<OrvaneError> error_;
};

template <>
struct CaseNames<TextIssue::Case> {
    static constexpr std::array<std::pair<TextIssue::Case, std::string_view>, 4> table{{
        {TextIssue::Case::aiRejected, "aiRejected"},
        {TextIssue::Case::aiFailed, "aiFailed"},
        {TextIssue::Case::aiTimedOut, "aiTimedOut"},
        {TextIssue::Case::aiNotConfigured, "aiNotConfigured"},
    }};
};

} // namespace orvane
