#include "core/text/HallucinationFilter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/engine/RecognizerPrompts.h"
#include "core/common/TextServices.h"
#include "core/text/Characters.h"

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

// What a pass of the normal form notes about the whole text besides: where
// the normal form stands before each character, where the spaces are, and how
// many words parted by white space the text holds.
struct PassNotes {
    std::vector<uint32_t> offsets; // at each character's first byte, and at the end
    std::vector<uint32_t> spaces;  // the offsets of the " " bytes
    int words = 0;
};

// An ASCII letter or digit.
bool isAsciiWordByte(uint8_t b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
}

// "А"…"я" or "ё" in UTF-8.
bool isBasicCyrillic(uint8_t lead, uint8_t trail)
{
    return (lead == 0xD0 && trail >= 0x90 && trail <= 0xBF)
        || (lead == 0xD1 && ((trail >= 0x80 && trail <= 0x8F) || trail == 0x91));
}

// Writes the lower case of one of those letters, "ё" as "е".
void writeBasicCyrillic(uint8_t lead, uint8_t trail, char*& out)
{
    if (lead == 0xD1 && trail == 0x91) { // ё
        lead = 0xD0;
        trail = 0xB5;
    } else if (lead == 0xD0 && trail < 0xA0) { // А…П
        trail += 0x20;
    } else if (lead == 0xD0 && trail < 0xB0) { // Р…Я
        lead = 0xD1;
        trail -= 0x20;
    }
    *out++ = static_cast<char>(lead);
    *out++ = static_cast<char>(trail);
}

// One pass of the normal form. Unless `lowered`, letters are lowered one code
// point at a time, and the pass gives up (false) on "İ" (two code points in
// lower case) and "Σ" (final or not by its context).
// With `noted`, the pass fills `notes` for the whole text.
template <bool noted>
bool normalPass(std::string_view text, std::string& normal, PassNotes* notes, bool lowered)
{
    // A code point lowers to at most half as many bytes more, and a space in
    // the normal form stands for at least one byte that is not kept.
    normal.resize(text.size() + text.size() / 2 + 1);
    char* const first = normal.data();
    char* out = first;
    if constexpr (noted) {
        notes->offsets.resize(text.size() + 1);
        notes->spaces.clear();
        notes->words = 0;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    bool pendingSpace = false;
    bool inWord = false; // within a word parted by white space
    for (int32_t i = 0; i < length;) {
        if constexpr (noted)
            notes->offsets[static_cast<std::size_t>(i)] = static_cast<uint32_t>(out - first);
        // ASCII and the basic Cyrillic letters are told and lowered here; the
        // rest by their Unicode properties.
        const uint8_t b = bytes[i];
        if (b < 0x80) {
            if (isAsciiWordByte(b)) {
                if (pendingSpace)
                    *out++ = ' ';
                pendingSpace = false;
                if (noted && !inWord)
                    ++notes->words;
                inWord = true;
                // The rest of the run of letters and digits; "|" lowers a letter and keeps a digit.
                *out++ = static_cast<char>(b | 0x20);
                for (++i; i < length && isAsciiWordByte(bytes[i]); ++i) {
                    if constexpr (noted)
                        notes->offsets[static_cast<std::size_t>(i)] = static_cast<uint32_t>(out - first);
                    *out++ = static_cast<char>(bytes[i] | 0x20);
                }
                continue;
            }
            pendingSpace = out != first;
            if constexpr (noted) {
                // The white space of ASCII: tab to carriage return and the space.
                const bool space = b == ' ' || (b >= 0x09 && b <= 0x0D);
                if (b == ' ')
                    notes->spaces.push_back(static_cast<uint32_t>(i));
                if (!space && !inWord)
                    ++notes->words;
                inWord = !space;
            }
            ++i;
            continue;
        }
        // А…я and ё, two bytes each, lowered and written as they are read.
        if (i + 1 < length && isBasicCyrillic(b, bytes[i + 1])) {
            if (pendingSpace)
                *out++ = ' ';
            pendingSpace = false;
            if (noted && !inWord)
                ++notes->words;
            inWord = true;
            // The rest of the run of these letters.
            writeBasicCyrillic(b, bytes[i + 1], out);
            for (i += 2; i + 1 < length && isBasicCyrillic(bytes[i], bytes[i + 1]); i += 2) {
                if constexpr (noted)
                    notes->offsets[static_cast<std::size_t>(i)] = static_cast<uint32_t>(out - first);
                writeBasicCyrillic(bytes[i], bytes[i + 1], out);
            }
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        bool kept;
        bool space = false;
        if (c >= 0x0410 && c <= 0x044F) { // А…я
            kept = true;
            if (c < 0x0430)
                c += 0x20;
        } else {
            if (!lowered && (c == 0x0130 || c == 0x03A3))
                return false;
            kept = c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0;
            if (kept && !lowered)
                c = u_tolower(c);
            else if (!kept && noted)
                space = c >= 0 && u_isUWhiteSpace(c);
        }
        if constexpr (noted) {
            if (!space && !inWord)
                ++notes->words;
            inWord = !space;
        }
        if (!kept) {
            pendingSpace = out != first;
            continue;
        }
        if (pendingSpace)
            *out++ = ' ';
        pendingSpace = false;
        if (c == 0x0451) // ё
            c = 0x0435;  // е
        int32_t size = 0;
        U8_APPEND_UNSAFE(out, size, c);
        out += size;
    }
    normal.resize(static_cast<std::size_t>(out - first));
    if constexpr (noted)
        notes->offsets[text.size()] = static_cast<uint32_t>(out - first);
    return true;
}

void normalizeInto(std::string_view text, std::string& normal)
{
    if (!normalPass<false>(text, normal, nullptr, false))
        normalPass<false>(TextServices::lowercased(text), normal, nullptr, true);
}

// The offsets of the last text noted on this thread, lent to the next: as
// long as the text, they would cost more to allocate afresh than the pass.
// Those of a text longer than an everyday one are not kept.
constexpr std::size_t maxSpareOffsets = std::size_t{1} << 16;
std::vector<uint32_t>& spareOffsets()
{
    thread_local std::vector<uint32_t> spare;
    return spare;
}

// A text with its normal form, made in one pass, from which the normal form of
// each of its sentences and words is read without normalising them again.
// Where the text holds a letter whose lower case depends on its context, each
// piece is normalised on its own instead.
class NormalText {
public:
    explicit NormalText(std::string_view text)
        : text_(text)
    {
        notes_.offsets.swap(spareOffsets());
        simple_ = normalPass<true>(text, normal_, &notes_, false);
        if (!simple_) {
            normalizeInto(text, normal_);
            notes_.words = static_cast<int>(TextServices::wordCount(text));
            notes_.spaces.clear();
            for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1))
                notes_.spaces.push_back(static_cast<uint32_t>(at));
        }
    }

    ~NormalText()
    {
        if (notes_.offsets.capacity() > spareOffsets().capacity() && notes_.offsets.capacity() <= maxSpareOffsets)
            notes_.offsets.swap(spareOffsets());
    }
    NormalText(const NormalText&) = delete;
    NormalText& operator=(const NormalText&) = delete;

    const std::string& normal() const { return normal_; }
    // The words of the text parted by white space.
    int wordCount() const { return notes_.words; }

    // The pieces of the text between its " " bytes, none empty.
    std::vector<std::string_view> words() const
    {
        std::vector<std::string_view> words;
        std::size_t start = 0;
        auto add = [&](std::size_t end) {
            if (end > start)
                words.push_back(text_.substr(start, end - start));
            start = end + 1;
        };
        for (const uint32_t space : notes_.spaces)
            add(space);
        add(text_.size());
        return words;
    }

    // The normal form of `piece`, a part of the text that begins and ends on
    // character boundaries; `scratch` holds it when it is made apart.
    std::string_view of(std::string_view piece, std::string& scratch) const
    {
        if (!simple_) {
            normalizeInto(piece, scratch);
            return scratch;
        }
        const auto begin = static_cast<std::size_t>(piece.data() - text_.data());
        const uint32_t from = notes_.offsets[begin];
        const uint32_t to = notes_.offsets[begin + piece.size()];
        std::string_view normal(normal_.data() + from, to - from);
        // The space that parted it from what came before.
        if (!normal.empty() && normal.front() == ' ')
            normal.remove_prefix(1);
        return normal;
    }

private:
    std::string_view text_;
    std::string normal_;
    PassNotes notes_;
    bool simple_ = true;
};

// The sentences of splitSentences, as parts of the text.
std::vector<std::string_view> sentencesOf(std::string_view text)
{
    // A mark closes a sentence when it is a character of its own: no prepended
    // character before it and nothing after it that extends it.
    auto isMark = [](UChar32 c) { return c == u'.' || c == u'!' || c == u'?' || c == 0x2026; };
    auto extends = [](UChar32 c) {
        const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
        return kind == U_GCB_EXTEND || kind == U_GCB_ZWJ || kind == U_GCB_SPACING_MARK;
    };
    std::vector<std::string_view> sentences;
    std::size_t start = 0;
    auto close = [&](std::size_t end) {
        const std::string_view sentence = TextServices::spacesTrimmedView(text.substr(start, end - start));
        if (!sentence.empty())
            sentences.push_back(sentence);
        start = end;
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    // Only these bytes begin a mark; each begins a character of its own. The
    // next place of each is kept, so that the text is searched once for each.
    static constexpr std::array<char, 4> markBytes{'.', '!', '?', '\xE2'};
    std::array<std::size_t, 4> next{};
    auto find = [&](std::size_t k, std::size_t from) {
        const void* found
            = from < text.size() ? std::memchr(text.data() + from, markBytes[k], text.size() - from) : nullptr;
        next[k] = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
    };
    for (std::size_t k = 0; k < markBytes.size(); ++k)
        find(k, 0);
    while (true) {
        const auto nearest = std::min_element(next.begin(), next.end());
        const std::size_t at = *nearest;
        if (at >= text.size())
            break;
        find(static_cast<std::size_t>(nearest - next.begin()), at + 1);
        auto i = static_cast<int32_t>(at);
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (!isMark(c))
            continue;
        UChar32 previous = -1;
        if (at > 0) {
            auto p = static_cast<int32_t>(at);
            U8_PREV(bytes, 0, p, previous);
        }
        if (previous < 0 || u_getIntPropertyValue(previous, UCHAR_GRAPHEME_CLUSTER_BREAK) != U_GCB_PREPEND) {
            UChar32 following = -1;
            if (i < length) {
                int32_t j = i;
                U8_NEXT(bytes, j, length, following);
            }
            if (following < 0 || !extends(following))
                close(static_cast<std::size_t>(i));
        }
    }
    close(text.size());
    return sentences;
}

// With 3 sentences or more, the text without each sentence that repeats the
// one kept before it, when there is one.
std::optional<std::string> withoutRepeatedSentences(
    const std::vector<std::string_view>& sentences, const NormalText& normalText)
{
    if (sentences.size() < minSentences)
        return std::nullopt;
    std::vector<std::string_view> kept;
    std::string_view lastKept;
    // The normal forms made apart alternate between these, so that the last
    // kept one stays while the next is made.
    std::array<std::string, 2> scratch;
    std::size_t which = 0;
    bool dropped = false;
    for (const std::string_view sentence : sentences) {
        const std::string_view normal = normalText.of(sentence, scratch[which]);
        if (!normal.empty() && !kept.empty() && normal == lastKept) {
            dropped = true;
            continue;
        }
        kept.push_back(sentence);
        lastKept = normal;
        which ^= 1;
    }
    if (!dropped)
        return std::nullopt;
    return joined(kept);
}

// The text with each run of 4 or more equal words replaced by its last word,
// when there is one.
std::optional<std::string> withoutWordRuns(const NormalText& normalText)
{
    const std::vector<std::string_view> words = normalText.words();
    if (words.size() < minWordRun)
        return std::nullopt;
    // Made only once a run is found.
    std::vector<std::string_view> kept;
    bool replaced = false;
    auto close = [&](std::size_t start, std::size_t end) {
        if (end - start >= minWordRun) {
            if (!replaced)
                kept.assign(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(start));
            kept.push_back(words[end - 1]);
            replaced = true;
        } else if (replaced) {
            kept.insert(kept.end(), words.begin() + static_cast<std::ptrdiff_t>(start),
                words.begin() + static_cast<std::ptrdiff_t>(end));
        }
    };
    // The normal forms made apart alternate between these, so that the run's
    // stays while the next word's is made.
    std::array<std::string, 2> scratch;
    std::size_t which = 1;
    std::size_t start = 0;
    std::string_view runNormal = normalText.of(words[0], scratch[0]);
    for (std::size_t k = 1; k < words.size(); ++k) {
        const std::string_view normal = normalText.of(words[k], scratch[which]);
        if (!runNormal.empty() && normal == runNormal)
            continue;
        close(start, k);
        start = k;
        runNormal = normal;
        which ^= 1;
    }
    close(start, words.size());
    if (!replaced)
        return std::nullopt;
    return joined(kept);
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
    const std::vector<std::string_view> parts = sentencesOf(text);
    return {parts.begin(), parts.end()};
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
    const std::vector<std::string_view> sentences = sentencesOf(text);
    if (sentences.size() < minSentences)
        return std::string(text);
    std::optional<std::string> fewer = withoutRepeatedSentences(sentences, NormalText(text));
    return fewer ? std::move(*fewer) : std::string(text);
}

std::string collapseWordRuns(std::string_view text)
{
    std::optional<std::string> fewer = withoutWordRuns(NormalText(text));
    return fewer ? std::move(*fewer) : std::string(text);
}

Verdict check(std::string_view transcript, double duration, const std::vector<std::string>& terms,
    const std::optional<std::string>& hint, bool hallucinatesOnSilence)
{
    std::string text = TextServices::trimmed(transcript);
    if (text.empty())
        return Verdict::rejected(Reason::empty);

    std::vector<std::string_view> sentences = sentencesOf(text);
    if (hallucinatesOnSilence) {
        const std::size_t all = sentences.size();
        while (!sentences.empty() && isKnownPhrase(sentences.back()))
            sentences.pop_back();
        if (sentences.empty())
            return Verdict::rejected(Reason::knownPhrase);
        // When nothing was dropped the text goes on as it was, spacing and all.
        if (sentences.size() < all) {
            text = joined(sentences);
            sentences = sentencesOf(text);
        }
    }

    // The text is normalised once; again only when collapsing changed it.
    std::string collapsed;
    bool changed = false;
    std::string_view current = text;
    std::optional<NormalText> normalText(std::in_place, current);
    auto take = [&](std::optional<std::string>&& fewer) {
        if (!fewer)
            return;
        collapsed = std::move(*fewer);
        changed = true;
        current = collapsed;
        normalText.emplace(current);
    };
    take(withoutRepeatedSentences(sentences, *normalText));
    take(withoutWordRuns(*normalText));

    const int words = normalText->wordCount();
    if (duration > 0 && words > std::max(static_cast<double>(minWordsJudged), maxWordsPerSecond * duration))
        return Verdict::rejected(Reason::unrealisticSpeed);

    const std::string& normal = normalText->normal();
    if (hint && !hint->empty() && normalize(*hint) == normal)
        return Verdict::rejected(Reason::hintEcho);

    if (hallucinatesOnSilence) {
        for (const std::string& example : normalPunctuationExamples()) {
            if (example == normal)
                return Verdict::rejected(Reason::promptEcho);
        }
    }

    // Two words or more, each a word of the terms; read until one is not.
    if (terms.size() >= 2 && normal.find(' ') != std::string::npos) {
        const auto known = termWords(terms);
        std::string word;
        bool allTermWords = true;
        const std::string_view rest = normal;
        for (std::size_t start = 0; allTermWords && start < rest.size();) {
            const std::size_t end = std::min(rest.find(' ', start), rest.size());
            word.assign(rest.substr(start, end - start));
            allTermWords = known->contains(word);
            start = end + 1;
        }
        if (allTermWords)
            return Verdict::rejected(Reason::dictionaryEcho);
    }

    return Verdict::ok(changed ? std::move(collapsed) : std::move(text));
}

} // namespace orvane::HallucinationFilter
