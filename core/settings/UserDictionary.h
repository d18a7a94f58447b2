#pragma once

#include <optional>
#include <set>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/Json.h"
#include "core/common/Uuid.h"
#include "core/settings/DictionaryEntry.h"
#include "core/settings/DictionaryGroup.h"
#include "core/settings/Replacement.h"

namespace orvane {

// The words and phrases the user wants recognised and written one fixed way.
// List order is significant: display order, export order and the priority of
// `terms`. The mutating operations never fail: an argument that does not apply
// leaves the dictionary as it was.
struct UserDictionary {
    std::vector<DictionaryEntry> entries;
    std::vector<DictionaryGroup> groups;

    // Converts the older stored layout: one entry per term (new identifiers),
    // then one per rule (the rule's identifier); no groups.
    static UserDictionary fromLegacy(
        const std::vector<std::string>& terms, const std::vector<Replacement>& replacements);

    // The vocabulary handed to the engines: main forms first, then the other
    // forms, short replacement texts in place of replacement entries' forms;
    // without case-insensitive repeats.
    std::vector<std::string> terms() const;
    // One rule per clean form of every replacement entry.
    std::vector<Replacement> replacements() const;
    // Lower-cased clean forms that occur more than once.
    std::set<std::string> duplicateForms() const;

    // Appends at most one entry made of the given forms that are not blank and
    // not yet in the dictionary (in any group, in any letter case).
    void add(const std::vector<std::string>& forms, const std::optional<std::string>& replacement = std::nullopt,
        const std::optional<Uuid>& groupID = std::nullopt);
    void addTerm(const std::string& term);
    void addPhrase(const std::string& phrase, const std::optional<std::string>& replacement);

    // Splits typed input at ",", ";" and line feeds into trimmed, non-empty forms.
    static std::vector<std::string> splitForms(std::string_view text);

    // Moves one form (found case-insensitively) from one entry to another; a
    // source left without forms is removed; a form the target already has is dropped.
    void moveForm(std::string_view form, const Uuid& from, const Uuid& to);
    // Deletes the group; its entries stay, ungrouped.
    void removeGroup(const Uuid& groupID);

    // The plain-text form: a header comment, the ungrouped entries, then each
    // group under its "[name]" header, one "form | form => replacement" line per entry.
    std::string exportText() const;
    // Reads the plain-text form into this dictionary, adding only what is new.
    void merge(std::string_view importing);
    static UserDictionary importText(std::string_view text);

    // Writes "entries" and "groups" only.
    json::Value toJson() const;
    // Throws OrvaneError::badResponse only when the value is not an object; an
    // unreadable "entries" falls back to the older "terms"/"replacements" layout.
    static UserDictionary fromJson(const json::Value& value);

    friend bool operator==(const UserDictionary&, const UserDictionary&) = default;

private:
    void add(const std::vector<std::string>& forms, const std::optional<std::string>& replacement,
        const std::optional<Uuid>& groupID, std::unordered_set<std::string>& knownForms);
    std::unordered_set<std::string> knownForms() const;
};

} // namespace orvane
