#pragma once

// Rules for what the user types into the dictionary page: how a row's form
// field splits its text, and which forms and group names are refused because
// the dictionary's text file could not carry them back unchanged.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::settings::DictionaryInput {

// The text typed into a row's form field, cut at "," and ";".
struct DraftSplit {
    // Every piece before the last separator, untrimmed; empty without a separator.
    std::vector<std::string> committed;
    // What stays in the field: the last piece, untrimmed, or the whole text
    // when it holds no separator.
    std::string rest;
    friend bool operator==(const DraftSplit&, const DraftSplit&) = default;
};
DraftSplit splitDraft(std::string_view text);

// Removes spaces and tabs at both ends; line breaks stay.
std::string trimmedSpacesAndTabs(std::string_view text);

// Why a form (already trimmed) cannot be stored, in words for the user;
// absent when it can. The text file has no escaping: a form holding "|", "=>"
// or a line break would be left out of it.
std::optional<std::string> formProblem(std::string_view form);
// The first problem among the forms, naming the form.
std::optional<std::string> formsProblem(const std::vector<std::string>& forms);
// Why a group name cannot be stored; a line break would cut its header line.
std::optional<std::string> groupNameProblem(std::string_view name);

// The form field's width for text measured `measured` points wide: rounded up,
// plus 12, kept between 18 and 260.
double draftWidth(double measured);

} // namespace orvane::settings::DictionaryInput
