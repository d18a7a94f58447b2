#include "core/text/HallucinationFilter.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_set>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/engine/RecognizerPrompts.h"
#include "core/common/TextServices.h"
#include "core/text/Characters.h"
#include "core/text/TextPipeline.h"

namespace orvane::HallucinationFilter {

namespace {

// A sentence that begins with a known phrase counts as that phrase while it is
// less than this many characters longer.
constexpr std::size_t phraseTail = 40;
// The fewest sentences among which repeats are collapsed.
constexpr std::size_t minSentences = 3;
// The shortest run of equal words that collapses.
constexpr std::size_t minWordRun = 4;

std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

template <typename Texts>
std::string joined(const Texts& texts)
{
    std::string result;
    for (const auto& text : texts) {
        if (!result.empty())
            result += ' ';
        result += text;
    }
    return result;
}

bool startsWithCombiningMark(std::string_view text)
{
    if (text.empty())
        return false;
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    return c >= 0 && (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

// N begins with the phrase, and the phrase ends on a character boundary of N.
bool beginsWith(std::string_view normal, std::string_view phrase)
{
    return normal.starts_with(phrase) && !startsWithCombiningMark(normal.substr(phrase.size()));
}

void normalizeInto(std::string_view text, std::string& normal)
{
    normal.clear();
    // Lower-casing maps one code point at a time except for "İ" (two code
    // points) and "Σ" (final or not by its context).
    const bool simple = text.find("\u0130") == std::string_view::npos && text.find("\u03A3") == std::string_view::npos;
    std::string lowered;
    if (!simple) {
        lowered = TextServices::lowercased(text);
        text = lowered;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    bool pendingSpace = false;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // ASCII and the basic Cyrillic letters are told and lowered here; the
        // rest by their Unicode properties.
        bool kept;
        if (c >= 0 && c < 0x80) {
            kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (kept) {
                if (pendingSpace)
                    normal += ' ';
                pendingSpace = false;
                normal += static_cast<char>(c <= 'Z' && c >= 'A' ? c + 0x20 : c);
                continue;
            }
        } else if (c >= 0x0410 && c <= 0x044F) { // А…я
            kept = true;
            if (c < 0x0430)
                c += 0x20;
        } else {
            kept = c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0;
            if (kept && simple)
                c = u_tolower(c);
        }
        if (!kept) {
            pendingSpace = !normal.empty();
            continue;
        }
        if (pendingSpace)
            normal += ' ';
        pendingSpace = false;
        if (c == 0x0451) // ё
            c = 0x0435;  // е
        char encoded[U8_MAX_LENGTH];
        int32_t size = 0;
        U8_APPEND_UNSAFE(encoded, size, c);
        normal.append(encoded, static_cast<std::size_t>(size));
    }
}

// The word lists in normal form, made once.
const std::vector<std::string>& normalPunctuationExamples()
{
    static const std::vector<std::string> examples = [] {
        std::vector<std::string> normal;
        for (const std::string& example : PromptBuilder::punctuationExamples())
            normal.push_back(normalize(example));
        return normal;
    }();
    return examples;
}

const std::vector<std::size_t>& knownPhraseLengths()
{
    static const std::vector<std::size_t> lengths = [] {
        std::vector<std::size_t> counts;
        for (const std::string& phrase : knownPhrases())
            counts.push_back(Characters::count(phrase));
        return counts;
    }();
    return lengths;
}

// The words of the dictionary terms in normal form. A dictionary changes
// rarely and every transcript is checked against it: the set of the last
// terms asked about is kept and made again only when they change.
std::shared_ptr<const std::unordered_set<std::string>> termWords(const std::vector<std::string>& terms)
{
    static std::mutex mutex;
    static std::vector<std::string> lastTerms;
    static std::shared_ptr<const std::unordered_set<std::string>> lastWords;
    std::lock_guard lock(mutex);
    if (!lastWords || terms != lastTerms) {
        auto words = std::make_shared<std::unordered_set<std::string>>();
        for (const std::string& term : terms) {
            const std::string termNormal = normalize(term);
            for (std::string_view word : splitAt(termNormal, ' '))
                words->emplace(word);
        }
        lastTerms = terms;
        lastWords = std::move(words);
    }
    return lastWords;
}

} // namespace

std::string_view name(Reason reason)
{
    return orvane::caseName(reason);
}

const std::vector<std::string>& knownPhrases()
{
    static const std::vector<std::string> phrases{
        "продолжение следует",
        "спасибо за просмотр",
        "субтитры сделал",
        "субтитры создавал",
        "редактор субтитров",
        "субтитры подготовлены",
        "подписывайтесь на канал",
        "ставьте лайки",
        "dimatorzok",
        "семкин корректор",
        "amara org",
        "thanks for watching",
        "thank you for watching",
        "subtitles by",
        "please subscribe",
        "like and subscribe",
        "transcribed by",
        "subscribe to my channel",
    };
    return phrases;
}

std::string normalize(std::string_view text)
{
    std::string normal;
    normalizeInto(text, normal);
    return normal;
}

std::vector<std::string> splitSentences(std::string_view text)
{
    // A mark closes a sentence when it is a character of its own: no prepended
    // character before it and nothing after it that extends it.
    auto isMark = [](UChar32 c) { return c == u'.' || c == u'!' || c == u'?' || c == 0x2026; };
    auto extends = [](UChar32 c) {
        const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
        return kind == U_GCB_EXTEND || kind == U_GCB_ZWJ || kind == U_GCB_SPACING_MARK;
    };
    std::vector<std::string> sentences;
    std::size_t start = 0;
    auto close = [&](std::size_t end) {
        std::string sentence = TextServices::trimmedSpaces(text.substr(start, end - start));
        if (!sentence.empty())
            sentences.push_back(std::move(sentence));
        start = end;
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    UChar32 previous = -1;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (isMark(c)
            && (previous < 0 || u_getIntPropertyValue(previous, UCHAR_GRAPHEME_CLUSTER_BREAK) != U_GCB_PREPEND)) {
            UChar32 next = -1;
            if (i < length) {
                int32_t j = i;
                U8_NEXT(bytes, j, length, next);
            }
            if (next < 0 || !extends(next))
                close(static_cast<std::size_t>(i));
        }
        previous = c;
    }
    close(text.size());
    return sentences;
}

bool isKnownPhrase(std::string_view sentence)
{
    const std::string normal = normalize(sentence);
    if (normal.empty())
        return true;
    const std::size_t length = Characters::count(normal);
    const std::vector<std::string>& phrases = knownPhrases();
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        if (normal == phrases[i])
            return true;
        if (beginsWith(normal, phrases[i]) && length < knownPhraseLengths()[i] + phraseTail)
            return true;
    }
    return false;
}

std::string collapseRepeatedSentences(std::string_view text)
{
    const std::vector<std::string> sentences = splitSentences(text);
    if (sentences.size() < minSentences)
        return std::string(text);
    std::vector<std::string_view> kept;
    std::string lastKept;
    bool dropped = false;
    for (const std::string& sentence : sentences) {
        std::string normal = normalize(sentence);
        if (!normal.empty() && !kept.empty() && normal == lastKept) {
            dropped = true;
            continue;
        }
        kept.push_back(sentence);
        lastKept = std::move(normal);
    }
    return dropped ? joined(kept) : std::string(text);
}

std::string collapseWordRuns(std::string_view text)
{
    const std::vector<std::string_view> words = splitAt(text, ' ');
    if (words.size() < minWordRun)
        return std::string(text);
    std::vector<std::string_view> kept;
    bool replaced = false;
    std::string head;
    std::string other;
    // `other` holds the normal form of the word that ended the last run, so
    // each word is normalised once.
    bool otherIs = false;
    for (std::size_t i = 0; i < words.size();) {
        if (otherIs)
            std::swap(head, other);
        else
            normalizeInto(words[i], head);
        otherIs = false;
        std::size_t j = i + 1;
        while (j < words.size() && !head.empty()) {
            normalizeInto(words[j], other);
            if (other != head) {
                otherIs = true;
                break;
            }
            ++j;
        }
        if (j - i >= minWordRun) {
            kept.push_back(words[j - 1]);
            replaced = true;
        } else {
            kept.insert(kept.end(), words.begin() + static_cast<std::ptrdiff_t>(i),
                words.begin() + static_cast<std::ptrdiff_t>(j));
        }
        i = j;
    }
    return replaced ? joined(kept) : std::string(text);
}

Verdict check(std::string_view transcript, double duration, const std::vector<std::string>& terms,
    const std::optional<std::string>& hint, bool hallucinatesOnSilence)
{
    std::string text = TextServices::trimmed(transcript);
    if (text.empty())
        return Verdict::rejected(Reason::empty);

    if (hallucinatesOnSilence) {
        std::vector<std::string> sentences = splitSentences(text);
        const std::size_t all = sentences.size();
        while (!sentences.empty() && isKnownPhrase(sentences.back()))
            sentences.pop_back();
        if (sentences.empty())
            return Verdict::rejected(Reason::knownPhrase);
        // When nothing was dropped the text goes on as it was, spacing and all.
        if (sentences.size() < all)
            text = joined(sentences);
    }

    std::string collapsed = collapseWordRuns(collapseRepeatedSentences(text));

    const int words = TextPipeline::wordCount(collapsed);
    if (duration > 0 && words > std::max(static_cast<double>(minWordsJudged), maxWordsPerSecond * duration))
        return Verdict::rejected(Reason::unrealisticSpeed);

    const std::string normal = normalize(collapsed);
    if (hint && !hint->empty() && normalize(*hint) == normal)
        return Verdict::rejected(Reason::hintEcho);

    if (hallucinatesOnSilence) {
        for (const std::string& example : normalPunctuationExamples()) {
            if (example == normal)
                return Verdict::rejected(Reason::promptEcho);
        }
    }

    if (terms.size() >= 2) {
        const std::vector<std::string_view> spoken = splitAt(normal, ' ');
        if (spoken.size() >= 2) {
            const auto known = termWords(terms);
            std::string word;
            const bool allTermWords = std::all_of(spoken.begin(), spoken.end(), [&](std::string_view spokenWord) {
                word.assign(spokenWord);
                return known->contains(word);
            });
            if (allTermWords)
                return Verdict::rejected(Reason::dictionaryEcho);
        }
    }

    return Verdict::ok(std::move(collapsed));
}

} // namespace orvane::HallucinationFilter
