#pragma once

// Deterministic clean-up of a speech transcript: filler sounds, the user's
// replacements, the user's spelling of terms, tidying, word counts. Pure
// functions; none of them fails. Dictionary matches are bounded by letters and
// numbers of any script, so Cyrillic and Latin words are bounded alike.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/Replacement.h"

namespace orvane {
class DictionaryRules;
struct UserDictionary;
}

namespace orvane::TextPipeline {

// Language code → regular-expression fragments of its filler sounds.
const std::map<std::string, std::vector<std::string>>& fillers();

// Runs of characters between white space and line breaks.
int wordCount(std::string_view text);

// Removes the filler sounds of the given languages (with the commas, ellipses
// and white space right after them) and tidies the result. Fillers joined by
// hyphens ("э-э") go as one; a filler joined to another word by a hyphen
// ("uh-huh") stays with it. Without a filler list for any of the languages the
// text comes back unchanged, untidied.
std::string removeFillers(std::string_view text, const std::vector<std::string>& languages);

// Collapses runs of spaces and tabs, removes spaces before punctuation, adds a
// space after , ! ? ; before a letter, drops leading , ; : and white space,
// trims, and raises the first letter unless the second one is upper case.
std::string tidy(std::string_view text);

// Applies the rules longest `from` first (stable). A space in `from` matches
// any run of white space; `to` is inserted literally.
std::string applyReplacements(std::string_view text, const std::vector<Replacement>& rules);

// Rewrites every whole-word case variant of each term in the term's own spelling.
std::string normalizeTermCase(std::string_view text, const std::vector<std::string>& terms);

class TextEditor;

// A text under several of the functions above in a row, each on the result of
// the one before, to the same effect as calling them one after the other; the
// text is converted for them once, not for every call.
class WorkingText {
public:
    explicit WorkingText(std::string text);
    WorkingText(WorkingText&&) noexcept;
    WorkingText& operator=(WorkingText&&) noexcept;
    ~WorkingText();

    void removeFillers(const std::vector<std::string>& languages);
    void tidy();
    void applyReplacements(const std::vector<Replacement>& rules);
    void normalizeTermCase(const std::vector<std::string>& terms);
    // The same with a dictionary prepared beforehand.
    void applyReplacements(const DictionaryRules& rules);
    void normalizeTermCase(const DictionaryRules& rules);
    // The same with the user's dictionary, prepared once for every function
    // called on this text with it; it must not change in the meantime.
    void applyReplacements(const UserDictionary& dictionary);
    void normalizeTermCase(const UserDictionary& dictionary);

    std::string text() const;

private:
    TextEditor& editor();
    const DictionaryRules& prepared(const UserDictionary& dictionary);

    std::string utf8_;                   // the text until a function first edits it
    std::unique_ptr<TextEditor> editor_; // the text from then on
    bool tidyPending_ = false;           // editor_'s text is yet to be tidied
    const UserDictionary* preparedFor_ = nullptr;
    std::shared_ptr<const DictionaryRules> prepared_; // the rules of *preparedFor_
};

} // namespace orvane::TextPipeline
