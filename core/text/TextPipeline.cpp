#include "core/text/TextPipeline.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "core/common/TextServices.h"
#include "core/text/DictionaryRules.h"
#include "core/text/FillerWords.h"
#include "core/text/TextPatterns.h"
#include "core/text/Tidying.h"
#include "core/text/WordIndex.h"

namespace orvane::TextPipeline {

namespace {

using icu::UnicodeString;

using TextPatterns::boundedBy;
using TextPatterns::compile;
using TextPatterns::toUnicode;
using TextPatterns::toUtf8;

bool isLetterOrNumberAt(const UnicodeString& text, int32_t index)
{
    return WordIndex::isLetterOrNumber(text.char32At(index));
}

// The hyphens that join the parts of a word ("э-э", "uh-huh").
constexpr std::u16string_view hyphens = u"-\u2010\u2011";

bool isHyphen(char16_t unit)
{
    return hyphens.find(unit) != std::u16string_view::npos;
}

// Whether a match of a pattern can begin with a given text, found by trying
// that text alone: it can when that matches or needs more text. Answers for
// single code points are kept; one object may be asked by several threads at
// once.
class StartCharacters {
public:
    explicit StartCharacters(const icu::RegexPattern& pattern)
        : pattern_(pattern)
    {
    }

    bool operator()(UChar32 c) const
    {
        if (c >= 0x10000)
            return canStart(UnicodeString(c));
        std::atomic<uint8_t>& known = basic_[static_cast<std::size_t>(c)];
        uint8_t answer = known.load(std::memory_order_relaxed);
        if (answer == unknown) {
            answer = canStart(UnicodeString(c)) ? yes : no;
            known.store(answer, std::memory_order_relaxed);
        }
        return answer == yes;
    }

    bool canStart(const UnicodeString& start) const
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern_.matcher(start, status));
        if (U_FAILURE(status))
            return true;
        const bool matched = matcher->lookingAt(status);
        return U_FAILURE(status) || matched || matcher->hitEnd();
    }

private:
    static constexpr uint8_t unknown = 0, no = 1, yes = 2;

    const icu::RegexPattern& pattern_;
    // For the Basic Multilingual Plane; other code points are tried each time.
    std::unique_ptr<std::atomic<uint8_t>[]> basic_ = std::make_unique<std::atomic<uint8_t>[]>(0x10000);
};

} // namespace

// A text under a series of replacements, each over the whole text and each on
// the result of the one before.
class TextEditor {
public:
    explicit TextEditor(UnicodeString text)
        : text_(std::move(text))
    {
    }

    const UnicodeString& text() const { return text_; }

    void setText(UnicodeString text)
    {
        text_ = std::move(text);
        index_.reset();
    }

    // Replaces the matches of `pattern`, found left to right without overlap,
    // by `with` taken literally. `pattern` begins with the boundary before a
    // word, and a match of it can only start with what `starts` accepts; only
    // those places are tried.
    void replacePattern(const icu::RegexPattern& pattern, const StartCharacters& starts, const UnicodeString& with)
    {
        const char16_t* units = text_.getBuffer();
        const int32_t length = text_.length();
        // Which first two code points can start a match, as far as asked.
        std::unordered_map<uint64_t, bool> pairs;
        const auto canStart = [&](UChar32 first, int32_t at, int32_t after) {
            if (!starts(first))
                return false;
            if (after >= length)
                return true;
            int32_t end = after;
            UChar32 second;
            U16_NEXT(units, end, length, second);
            const auto [known, added]
                = pairs.try_emplace((static_cast<uint64_t>(first) << 32) | static_cast<uint32_t>(second), false);
            if (added)
                known->second = starts.canStart(UnicodeString(text_, at, end - at));
            return known->second;
        };
        // The first place at or after `from` that no letter or number precedes.
        const auto candidate = [&](int32_t from) -> std::optional<int32_t> {
            UChar32 before = 0;
            if (from > 0) {
                int32_t i = from;
                U16_PREV(units, 0, i, before);
            }
            for (int32_t i = from; i < length;) {
                const int32_t at = i;
                UChar32 c;
                U16_NEXT(units, i, length, c);
                if (!(at > 0 && WordIndex::isLetterOrNumber(before)) && canStart(c, at, i))
                    return at;
                before = c;
            }
            return std::nullopt;
        };
        replaceWhere(pattern, with, candidate, [](int32_t) { return std::optional<int32_t>(); });
    }

    // The same for a filler pattern, `words` being its fillers: a word that
    // certainly is one of them is matched by hand, with the commas, ellipses
    // and white space the pattern takes after it; the pattern is tried on the
    // others.
    void replaceFillers(const icu::RegexPattern& pattern, const FillerWords& words, const UnicodeString& with)
    {
        const std::u16string_view units(text_.getBuffer(), static_cast<std::size_t>(text_.length()));
        std::optional<FillerWords::Word> word;
        replaceWhere(
            pattern, with,
            [&](int32_t from) -> std::optional<int32_t> {
                word = words.nextWord(units, from);
                return word ? std::optional<int32_t>(word->start) : std::nullopt;
            },
            [&](int32_t) {
                // A word joined to another by a hyphen is left to the pattern.
                const bool joined = (word->start > 0 && isHyphen(units[word->start - 1]))
                    || (word->end < text_.length() && isHyphen(units[word->end]));
                return word->certain && !joined ? std::optional<int32_t>(afterFiller(word->end)) : std::nullopt;
            });
    }

    // Replaces every occurrence of the rule's literal that is neither
    // preceded nor followed by a letter or number by its text, taken literally.
    // `words` holds the words the rule is looked up by.
    void replaceWord(const WordRule& rule, const WordIndex::Words& words)
    {
        if (rule.literal().isEmpty())
            return;
        const UnicodeString& literal = rule.literal();
        const UnicodeString& with = rule.with();
        if (rule.endsWithWhiteSpace()) {
            // Where a match ends is not fixed by where it starts: leave the
            // boundary to the regular expression.
            const uint32_t flags = rule.caseSensitive() ? 0 : UREGEX_CASE_INSENSITIVE;
            auto bounded = compile(boundedBy(rule.body()), flags);
            const icu::RegexPattern* plain = rule.pattern();
            if (bounded && plain)
                replacePattern(*bounded, StartCharacters(*plain), with);
            return;
        }
        // A match that starts at a given place has one end, so the boundary
        // can be checked by hand on the plain pattern's match.
        const auto anchor = anchorStarts(rule, words);
        if (anchor && anchor->words.empty())
            return;
        // Where both fold one to one, the literal is compared with the text
        // by hand where its word occurs; elsewhere its pattern is matched.
        const bool byHand = anchor && rule.matchesByHand();
        std::unique_ptr<icu::RegexMatcher> matcher;
        UErrorCode status = U_ZERO_ERROR;
        if (!byHand) {
            const icu::RegexPattern* plain = rule.pattern();
            if (!plain)
                return;
            matcher.reset(plain->matcher(text_, status));
            if (U_FAILURE(status))
                return;
        }
        const bool widenSpaces = rule.widenSpaces();
        const bool caseSensitive = rule.caseSensitive();
        const auto boundedEnd
            = [&](int32_t at, std::optional<int32_t> end) { return end && isBounded(at, *end) ? end : std::nullopt; };
        std::vector<Range> ranges;
        if (anchor) {
            // Every match begins that far before one of those words.
            std::size_t next = 0;
            ranges = scan(
                [&](int32_t from) -> std::optional<int32_t> {
                    for (; next < anchor->words.size(); ++next) {
                        if (const int32_t at = anchor->words[next] - anchor->offset; at >= from)
                            return at;
                    }
                    return std::nullopt;
                },
                [&](int32_t at) -> std::optional<int32_t> {
                    if (byHand)
                        return boundedEnd(at, literalEnd(literal, widenSpaces, caseSensitive, at));
                    if (!matcher->lookingAt(at, status) || U_FAILURE(status))
                        return std::nullopt;
                    return boundedEnd(at, static_cast<int32_t>(matcher->end(status)));
                });
        } else {
            ranges = scan(
                [&](int32_t from) -> std::optional<int32_t> {
                    if (!matcher->find(from, status) || U_FAILURE(status))
                        return std::nullopt;
                    return static_cast<int32_t>(matcher->start(status));
                },
                [&](int32_t at) { return boundedEnd(at, static_cast<int32_t>(matcher->end(status))); });
        }
        matcher.reset();
        // A term compared by hand finds only its own spelling in other letter
        // cases: the same words, each of the same length.
        if (U_SUCCESS(status))
            apply(ranges, with, true, byHand && rule.respellsInPlace());
    }

private:
    using Range = WordIndex::Range;

    // Replaces the matches of `pattern` found where `candidate(from)` says one
    // may start (the first such place at or after `from`) by `with`; where
    // `knownEnd(at)` tells the end of the match at `at`, the pattern is not
    // tried there.
    template <typename Candidate, typename KnownEnd>
    void replaceWhere(const icu::RegexPattern& pattern, const UnicodeString& with, Candidate candidate, KnownEnd knownEnd)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> confirm; // made when first needed
        const auto ranges = scan(candidate, [&](int32_t at) -> std::optional<int32_t> {
            if (const std::optional<int32_t> end = knownEnd(at))
                return end;
            if (!confirm)
                confirm.reset(pattern.matcher(text_, status));
            if (U_FAILURE(status) || !confirm->lookingAt(at, status) || U_FAILURE(status))
                return std::nullopt;
            return static_cast<int32_t>(confirm->end(status));
        });
        confirm.reset();
        if (U_SUCCESS(status))
            apply(ranges, with, false);
    }

    // The matches left to right without overlap: `candidate(from)` gives the
    // first place at or after `from` where a match may start, `matchAt(at)`
    // the end of the match that starts there, if there is one.
    template <typename Candidate, typename MatchAt>
    std::vector<Range> scan(Candidate candidate, MatchAt matchAt) const
    {
        std::vector<Range> ranges;
        int32_t from = 0;
        while (const std::optional<int32_t> at = candidate(from)) {
            int32_t next = text_.moveIndex32(*at, 1);
            if (const std::optional<int32_t> end = matchAt(*at)) {
                ranges.push_back({*at, *end});
                next = std::max(next, *end);
            }
            if (next == *at)
                break;
            from = next;
        }
        return ranges;
    }

    // Where the commas and ellipses after a filler, then the white space, end.
    int32_t afterFiller(int32_t end) const
    {
        const char16_t* units = text_.getBuffer();
        const int32_t length = text_.length();
        while (end < length) {
            if (units[end] == u',' || units[end] == u'\u2026') {
                ++end;
                continue;
            }
            int32_t dots = end;
            while (dots < length && units[dots] == u'.')
                ++dots;
            if (dots - end < 3)
                break;
            end = dots;
        }
        while (end < length) {
            int32_t next = end;
            UChar32 c;
            U16_NEXT(units, next, length, c);
            if (!u_isUWhiteSpace(c))
                break;
            end = next;
        }
        return end;
    }

    bool isBounded(int32_t start, int32_t end) const
    {
        return (start == 0 || !isLetterOrNumberAt(text_, start - 1))
            && (end >= text_.length() || !isLetterOrNumberAt(text_, end));
    }

    // The end of the literal's match at `at`, compared code point by code
    // point (by simple case folding unless `caseSensitive`: the literal and
    // the text are known to fold one to one).
    std::optional<int32_t> literalEnd(
        const UnicodeString& literal, bool widenSpaces, bool caseSensitive, int32_t at) const
    {
        const char16_t* units = text_.getBuffer();
        const int32_t length = text_.length();
        const char16_t* pattern = literal.getBuffer();
        const int32_t patternLength = literal.length();
        int32_t t = at;
        for (int32_t p = 0; p < patternLength;) {
            UChar32 want;
            U16_NEXT(pattern, p, patternLength, want);
            if (t >= length)
                return std::nullopt;
            UChar32 c;
            U16_NEXT(units, t, length, c);
            if (widenSpaces && want == u' ') {
                if (!u_isUWhiteSpace(c))
                    return std::nullopt;
                for (int32_t i = t; i < length; t = i) {
                    U16_NEXT(units, i, length, c);
                    if (!u_isUWhiteSpace(c))
                        break;
                }
                continue;
            }
            if (c != want
                && (caseSensitive || u_foldCase(c, U_FOLD_CASE_DEFAULT) != u_foldCase(want, U_FOLD_CASE_DEFAULT)))
                return std::nullopt;
        }
        return t;
    }

    // Where the literal's rarest fixed word occurs in the text, and how far
    // that word stands from the start of a match.
    struct Anchor {
        std::vector<int32_t> words;
        int32_t offset;
    };

    // Nothing when the index cannot tell.
    std::optional<Anchor> anchorStarts(const WordRule& rule, const WordIndex::Words& words)
    {
        if (!rule.anchors() || !index(words).usable())
            return std::nullopt;
        const WordRule::Anchor* rarest = nullptr;
        std::size_t fewest = 0;
        for (const WordRule::Anchor& word : *rule.anchors()) {
            const std::size_t count = index_->recorded(word.word);
            if (!rarest || count < fewest) {
                rarest = &word;
                fewest = count;
            }
            if (count == 0)
                break;
        }
        return Anchor{fewest == 0 ? std::vector<int32_t>() : index_->starts(rarest->word), rarest->offset};
    }

    const WordIndex& index(const WordIndex::Words& words)
    {
        if (!index_ || !index_->indexes(words))
            index_.emplace(text_, words);
        return *index_;
    }

    // Replaces the ranges by `with`. With `wholeWords` the ranges are known to
    // have neither letters nor numbers right before or after them, and the
    // index follows the change instead of being built again. With
    // `respelling` each range holds the words of `with` in other letter
    // cases: where it is as long as `with`, it is written over in place and
    // the index stays as it is.
    void apply(const std::vector<Range>& ranges, const UnicodeString& with, bool wholeWords, bool respelling = false)
    {
        const bool inPlace = respelling && wholeWords && std::all_of(ranges.begin(), ranges.end(), [&](const Range& r) {
            return r.end - r.start == with.length();
        });
        if (inPlace) {
            const int32_t length = text_.length();
            char16_t* units = text_.getBuffer(length);
            if (!units)
                return;
            for (const Range& r : ranges)
                std::copy_n(with.getBuffer(), with.length(), units + r.start);
            text_.releaseBuffer(length);
            return;
        }
        int32_t length = text_.length();
        bool changed = false;
        for (const Range& r : ranges) {
            length += with.length() - (r.end - r.start);
            changed = changed || text_.compare(r.start, r.end - r.start, with) != 0;
        }
        if (!changed)
            return;
        if (index_ && wholeWords)
            index_->replace(ranges, with);
        else
            index_.reset();
        // A few ranges are replaced in place, each moving only the text after
        // it, from the last one back; more make a new text in one copy.
        constexpr std::size_t fewRanges = 2;
        if (ranges.size() <= fewRanges) {
            for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
                text_.replace(r->start, r->end - r->start, with);
            return;
        }
        UnicodeString result(length, 0, 0);
        int32_t copied = 0;
        for (const Range& r : ranges) {
            result.append(text_, copied, r.start - copied).append(with);
            copied = r.end;
        }
        result.append(text_, copied, text_.length() - copied);
        text_ = std::move(result);
    }

    UnicodeString text_;
    std::optional<WordIndex> index_; // built when first needed, dropped when the text changes
};

namespace {

// The filler pattern of one list of alternatives, and the same without its
// look-arounds and trailing part (where a match can start); the words it can
// match when the alternatives are plain enough to tell them.
struct FillerPattern {
    std::unique_ptr<icu::RegexPattern> whole;
    std::unique_ptr<icu::RegexPattern> start;
    std::optional<FillerWords> words;
    StartCharacters startCharacters{*start};
};

std::optional<FillerWords> fillerWords(const UnicodeString& alternatives)
{
    const std::u16string_view all(alternatives.getBuffer(), static_cast<std::size_t>(alternatives.length()));
    std::vector<std::u16string_view> fragments;
    for (std::size_t start = 0;;) {
        const std::size_t bar = all.find(u'|', start);
        fragments.push_back(all.substr(start, bar == std::u16string_view::npos ? bar : bar - start));
        if (bar == std::u16string_view::npos)
            break;
        start = bar + 1;
    }
    return FillerWords::parse(fragments);
}

// The pattern of a whole filler: one word of `filler`, or several joined by
// hyphens, that no letter or number stands next to, nor a word joined to it
// by a hyphen ("uh-huh" stays whole), with the commas, ellipses (as one
// character or three dots and more) and white space after it.
UnicodeString hyphenatedFiller(const UnicodeString& filler)
{
    UnicodeString hyphen(u"[");
    for (const char16_t c : hyphens)
        hyphen.append(u'\\').append(c);
    hyphen.append(u']');
    const UnicodeString word = UNICODE_STRING_SIMPLE("(?-i:[\\p{L}\\p{N}])");
    const UnicodeString joined = filler + u"(?:" + hyphen + filler + u")*";
    return UnicodeString(u"(?<!") + word + hyphen + u")" + boundedBy(joined) + u"(?!" + hyphen + word + u")"
        + u"(?:[,\u2026]|\\.{3,})*\\s*";
}

// Compiling the letter and number classes dominates the cost of a filler pass,
// and only a few language lists occur: their patterns are kept. A compiled
// pattern may be used by several threads at once.
std::shared_ptr<const FillerPattern> fillerPattern(const UnicodeString& alternatives)
{
    static std::mutex mutex;
    static std::map<UnicodeString, std::shared_ptr<const FillerPattern>> compiled;
    constexpr std::size_t kept = 16;
    {
        std::lock_guard lock(mutex);
        if (auto found = compiled.find(alternatives); found != compiled.end())
            return found->second;
    }
    const UnicodeString filler = UnicodeString(u"(?:").append(alternatives).append(u')');
    auto whole = compile(hyphenatedFiller(filler), UREGEX_CASE_INSENSITIVE);
    auto start = compile(filler, UREGEX_CASE_INSENSITIVE);
    if (!whole || !start)
        return nullptr;
    auto pattern = std::make_shared<FillerPattern>(std::move(whole), std::move(start), fillerWords(alternatives));
    std::lock_guard lock(mutex);
    if (compiled.size() >= kept)
        compiled.clear();
    compiled.emplace(alternatives, pattern);
    return pattern;
}

} // namespace

const std::map<std::string, std::vector<std::string>>& fillers()
{
    static const std::map<std::string, std::vector<std::string>> table{
        {"ru", {"э+", "эм+", "м{3,}", "хм+", "а+эм"}},
        {"en", {"um+", "uh+", "erm+", "hmm+", "uhm+"}},
    };
    return table;
}

int wordCount(std::string_view text)
{
    return static_cast<int>(TextServices::wordCount(text));
}

std::string removeFillers(std::string_view text, const std::vector<std::string>& languages)
{
    WorkingText working{std::string(text)};
    working.removeFillers(languages);
    return working.text();
}

std::string tidy(std::string_view text)
{
    WorkingText working{std::string(text)};
    working.tidy();
    return working.text();
}

std::string applyReplacements(std::string_view text, const std::vector<Replacement>& rules)
{
    WorkingText working{std::string(text)};
    working.applyReplacements(rules);
    return working.text();
}

std::string normalizeTermCase(std::string_view text, const std::vector<std::string>& terms)
{
    WorkingText working{std::string(text)};
    working.normalizeTermCase(terms);
    return working.text();
}

WorkingText::WorkingText(std::string text)
    : utf8_(std::move(text))
{
}
WorkingText::WorkingText(WorkingText&&) noexcept = default;
WorkingText& WorkingText::operator=(WorkingText&&) noexcept = default;
WorkingText::~WorkingText() = default;

TextEditor& WorkingText::editor()
{
    if (!editor_) {
        editor_ = std::make_unique<TextEditor>(toUnicode(utf8_));
        utf8_ = std::string();
    }
    if (tidyPending_) {
        tidyPending_ = false;
        editor_->setText(Tidying::tidied(editor_->text()));
    }
    return *editor_;
}

std::string WorkingText::text() const
{
    if (!editor_)
        return utf8_;
    return tidyPending_ ? Tidying::tidiedUtf8(editor_->text()) : toUtf8(editor_->text());
}

void WorkingText::removeFillers(const std::vector<std::string>& languages)
{
    UnicodeString alternatives;
    for (const std::string& code : languages) {
        auto found = fillers().find(code);
        if (found == fillers().end())
            continue;
        for (const std::string& fragment : found->second) {
            if (!alternatives.isEmpty())
                alternatives.append(u'|');
            alternatives.append(toUnicode(fragment));
        }
    }
    if (alternatives.isEmpty())
        return;
    auto pattern = fillerPattern(alternatives);
    if (!pattern)
        return;
    if (pattern->words)
        editor().replaceFillers(*pattern->whole, *pattern->words, UnicodeString());
    else
        editor().replacePattern(*pattern->whole, pattern->startCharacters, UnicodeString());
    tidy();
}

void WorkingText::tidy()
{
    // Left for the next function, or written out with the conversion to UTF-8.
    editor();
    tidyPending_ = true;
}

void WorkingText::applyReplacements(const std::vector<Replacement>& rules)
{
    if (!rules.empty())
        applyReplacements(DictionaryRules(rules, {}));
}

void WorkingText::applyReplacements(const DictionaryRules& rules)
{
    if (rules.replacements().empty())
        return;
    TextEditor& edited = editor();
    for (const WordRule& rule : rules.replacements())
        edited.replaceWord(rule, rules.words());
}

void WorkingText::normalizeTermCase(const std::vector<std::string>& terms)
{
    normalizeTermCase(DictionaryRules({}, terms));
}

void WorkingText::normalizeTermCase(const DictionaryRules& rules)
{
    TextEditor& edited = editor();
    for (const WordRule& rule : rules.terms())
        edited.replaceWord(rule, rules.words());
}

const DictionaryRules& WorkingText::prepared(const UserDictionary& dictionary)
{
    if (!prepared_ || preparedFor_ != &dictionary) {
        prepared_ = DictionaryRules::of(dictionary);
        preparedFor_ = &dictionary;
    }
    return *prepared_;
}

void WorkingText::applyReplacements(const UserDictionary& dictionary)
{
    applyReplacements(prepared(dictionary));
}

void WorkingText::normalizeTermCase(const UserDictionary& dictionary)
{
    normalizeTermCase(prepared(dictionary));
}

} // namespace orvane::TextPipeline
