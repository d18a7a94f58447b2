#pragma once

// The user dictionary in the form the clean-up functions apply it: the
// replacement rules in their order of application and the terms, each
// converted once, with the words it is looked up by worked out. A dictionary
// is prepared once; `of` gives the same preparation while it is unchanged.
// Prepared rules are read-only and may be used by several threads at once.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "core/settings/Replacement.h"
#include "core/settings/UserDictionary.h"
#include "core/text/WordIndex.h"

namespace orvane {

// One word or phrase replaced wherever it stands as a whole word.
class WordRule {
public:
    // With `widenSpaces` a space of the literal matches any run of white space.
    // The words the rule is looked up by are added to `words`.
    WordRule(icu::UnicodeString literal, icu::UnicodeString with, bool widenSpaces, bool caseSensitive,
        WordIndex::Words& words);
    WordRule(const WordRule&) = delete;
    WordRule& operator=(const WordRule&) = delete;

    const icu::UnicodeString& literal() const { return literal_; }
    const icu::UnicodeString& with() const { return with_; }
    bool widenSpaces() const { return widenSpaces_; }
    bool caseSensitive() const { return caseSensitive_; }
    // Where a match ends is not fixed by where it starts (the literal ends
    // with white space): only the bounded pattern can tell.
    bool endsWithWhiteSpace() const { return endsWithWhiteSpace_; }

    // A run of letters and numbers of the literal, by its folded form's
    // number among the dictionary's words, and how far it stands from the
    // start of any match.
    struct Anchor {
        int32_t word;
        int32_t offset;
    };
    // Every such run, when the literal folds one to one (see WordIndex);
    // nothing otherwise.
    const std::optional<std::vector<Anchor>>& anchors() const { return anchors_; }
    // Whether comparing the literal code point by code point gives what its
    // pattern gives.
    bool matchesByHand() const { return matchesByHand_; }
    // Whether a match compared by hand is always replaced by text of its own
    // length: the rule writes its literal in other letter cases only (a term).
    bool respellsInPlace() const { return respellsInPlace_; }

    // The literal's pattern without the word boundary, compiled at first use;
    // null when it does not compile.
    const icu::RegexPattern* pattern() const;
    // The pattern's source (widened or not).
    icu::UnicodeString body() const;

private:
    icu::UnicodeString literal_;
    icu::UnicodeString with_;
    bool widenSpaces_;
    bool caseSensitive_;
    bool endsWithWhiteSpace_ = false;
    std::optional<std::vector<Anchor>> anchors_;
    bool matchesByHand_ = true;
    bool respellsInPlace_ = false;
    mutable std::once_flag compiled_;
    mutable std::unique_ptr<icu::RegexPattern> pattern_;
};

class DictionaryRules {
public:
    DictionaryRules(const std::vector<Replacement>& replacements, const std::vector<std::string>& terms);

    // The prepared rules of this dictionary: built at the first call after a
    // change, the same object until the next one.
    static std::shared_ptr<const DictionaryRules> of(const UserDictionary& dictionary);

    // Longest `from` first (in user-perceived characters; stable); empty ones left out.
    const std::deque<WordRule>& replacements() const { return replacements_; }
    // In the dictionary's order, each written as itself; empty ones left out.
    const std::deque<WordRule>& terms() const { return terms_; }
    // Every word the rules and terms are looked up by.
    const WordIndex::Words& words() const { return words_; }

private:
    WordIndex::Words words_;
    std::deque<WordRule> replacements_;
    std::deque<WordRule> terms_;
};

} // namespace orvane
