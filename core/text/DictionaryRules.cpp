#include "core/text/DictionaryRules.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "core/text/Characters.h"
#include "core/text/TextPatterns.h"
#include "core/text/WordIndex.h"

namespace orvane {

using icu::UnicodeString;

namespace {

// User-perceived characters of `text` (given also as `utf8`), counted as code
// points where every one of them is known to stand alone (Latin and Cyrillic
// letters without combining marks).
int32_t characterCount(const UnicodeString& text, std::string_view utf8)
{
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t c = text.charAt(i);
        if (!((c >= 0x20 && c < 0x300) || (c >= 0x400 && c < 0x483) || (c >= 0x48A && c < 0x530)))
            return static_cast<int32_t>(Characters::count(utf8));
    }
    return text.countChar32();
}

// The runs of letters and numbers of the literal that stand at a fixed
// distance from the start of any match: all of them, or with widened spaces
// those before the first space.
std::vector<WordRule::Anchor> fixedWords(const UnicodeString& literal, bool widenSpaces, WordIndex::Words& known)
{
    const char16_t* units = literal.getBuffer();
    const int32_t length = literal.length();
    std::vector<std::pair<int32_t, int32_t>> words;
    bool inWord = false;
    for (int32_t i = 0; i < length;) {
        const int32_t at = i;
        UChar32 c;
        U16_NEXT(units, i, length, c);
        if (WordIndex::isLetterOrNumber(c)) {
            if (inWord)
                words.back().second = i;
            else
                words.emplace_back(at, i);
            inWord = true;
        } else if (widenSpaces && c == u' ') {
            break;
        } else {
            inWord = false;
        }
    }
    std::vector<WordRule::Anchor> anchors;
    for (const auto& [start, end] : words) {
        const int32_t number = known.add(
            WordIndex::folded(std::u16string_view(units + start, static_cast<std::size_t>(end - start))));
        anchors.push_back(WordRule::Anchor{number, start});
    }
    return anchors;
}

// A widened space takes the whole run of white space, so nothing right after
// it may match white space for a comparison by hand to agree with the pattern.
bool comparableByHand(const UnicodeString& literal, bool widenSpaces)
{
    if (!widenSpaces)
        return true;
    for (int32_t i = 0; i + 1 < literal.length(); ++i) {
        if (literal.charAt(i) == u' ' && u_isUWhiteSpace(literal.char32At(i + 1)))
            return false;
    }
    return true;
}

} // namespace

WordRule::WordRule(
    UnicodeString literal, UnicodeString with, bool widenSpaces, bool caseSensitive, WordIndex::Words& words)
    : literal_(std::move(literal))
    , with_(std::move(with))
    , widenSpaces_(widenSpaces)
    , caseSensitive_(caseSensitive)
{
    if (literal_.isEmpty())
        return;
    endsWithWhiteSpace_ = u_isUWhiteSpace(literal_.char32At(literal_.length() - 1));
    if (WordIndex::foldsSimply(literal_)) {
        auto fixed = fixedWords(literal_, widenSpaces_, words);
        if (!fixed.empty())
            anchors_ = std::move(fixed);
    }
    matchesByHand_ = comparableByHand(literal_, widenSpaces_);
    respellsInPlace_ = matchesByHand_ && !widenSpaces_ && literal_ == with_;
}

UnicodeString WordRule::body() const
{
    return widenSpaces_ ? TextPatterns::escapedWidening(literal_) : TextPatterns::escapedLiteral(literal_);
}

const icu::RegexPattern* WordRule::pattern() const
{
    std::call_once(compiled_,
        [&] { pattern_ = TextPatterns::compile(body(), caseSensitive_ ? 0 : UREGEX_CASE_INSENSITIVE); });
    return pattern_.get();
}

DictionaryRules::DictionaryRules(const std::vector<Replacement>& replacements, const std::vector<std::string>& terms)
{
    struct Ordered {
        int32_t length; // user-perceived characters of `from`
        std::size_t index;
        UnicodeString from;
    };
    std::vector<Ordered> ordered;
    ordered.reserve(replacements.size());
    for (const Replacement& rule : replacements) {
        UnicodeString from = TextPatterns::toUnicode(rule.from);
        ordered.push_back(Ordered{characterCount(from, rule.from), ordered.size(), std::move(from)});
    }
    std::stable_sort(
        ordered.begin(), ordered.end(), [](const Ordered& a, const Ordered& b) { return a.length > b.length; });
    for (Ordered& rule : ordered) {
        if (rule.from.isEmpty())
            continue;
        const Replacement& replacement = replacements[rule.index];
        replacements_.emplace_back(
            std::move(rule.from), TextPatterns::toUnicode(replacement.to), true, replacement.caseSensitive, words_);
    }
    for (const std::string& term : terms) {
        if (term.empty())
            continue;
        UnicodeString spelling = TextPatterns::toUnicode(term);
        terms_.emplace_back(spelling, spelling, false, false, words_);
    }
}

std::shared_ptr<const DictionaryRules> DictionaryRules::of(const UserDictionary& dictionary)
{
    static std::mutex mutex;
    static UserDictionary prepared;
    static std::shared_ptr<const DictionaryRules> rules;
    std::lock_guard lock(mutex);
    if (!rules || prepared.entries != dictionary.entries) {
        rules = std::make_shared<const DictionaryRules>(dictionary.replacements(), dictionary.terms());
        prepared.entries = dictionary.entries;
    }
    return rules;
}

} // namespace orvane
