#include "core/text/FillerWords.h"

#include <algorithm>

#include <unicode/utf16.h>

#include "core/text/CodeUnits.h"
#include "core/text/PlainUnits.h"
#include "core/text/WordIndex.h"

namespace orvane {

namespace {

using CodeUnits::simplyFolded;

// The number written at `at` (digits only), moving `at` past it; -1 without one.
int32_t number(std::u16string_view text, std::size_t& at)
{
    int32_t value = -1;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = (value < 0 ? 0 : value) * 10 + (text[at] - u'0');
        if (value > 1000)
            return -1;
    }
    return value;
}

// Bits of FillerWords::units_.
constexpr uint8_t mayStartAFiller = 1; // a word that starts with the unit may be a filler (or needs a look)
constexpr uint8_t mayEndAWord = 2;     // the unit may be other than a letter or number (or needs a look)

#ifdef ORVANE_PLAIN_UNITS

// What 32 units from `units` on tell as bits: which may start a filler right
// after a unit that may end a word, which may end a word, and which are
// letters of no filler. `before` is the kind of the unit before them.
struct Block {
    uint64_t candidates;
    uint64_t mayEnd;
    uint64_t foreign;
};

// Sixteen bytes in both halves of a vector.
ORVANE_AVX512 inline __m256i bothLanes(const uint8_t* bytes)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// The bits of the bytes that are not zero.
ORVANE_AVX512 inline uint64_t nonZero(__m256i bytes)
{
    return _mm256_test_epi8_mask(bytes, bytes);
}

// Plain units are made bytes (ASCII as it is, U+0400…U+045F from 0x80 on)
// and looked up by their two halves in `letters` (see
// FillerWords::PlainLetters); the others are told by `kinds`.
ORVANE_AVX512 Block blockAt(
    const char16_t* units, const uint8_t* kinds, const FillerWords::PlainLetters& letters, uint8_t before)
{
    const __m512i x = PlainUnits::load(units);
    const __mmask32 ascii = _mm512_cmplt_epu16_mask(x, _mm512_set1_epi16(0x80));
    const __mmask32 plain = ascii | PlainUnits::within(x, 0x400, 0x60);
    // Units that are not plain get 0xFF, which stands for nothing.
    const __m512i keys = _mm512_mask_blend_epi16(plain, _mm512_set1_epi16(0xFF),
        _mm512_mask_blend_epi16(ascii, _mm512_sub_epi16(x, _mm512_set1_epi16(0x380)), x));
    const __m256i bytes = _mm512_maskz_cvtepi16_epi8(~__mmask32{0}, keys);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i lowHalves = _mm256_and_si256(bytes, nibble);
    const __m256i highHalves = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    const __m256i first = _mm256_and_si256(_mm256_shuffle_epi8(bothLanes(letters.low.data()), lowHalves),
        _mm256_shuffle_epi8(bothLanes(letters.high.data()), highHalves));
    const __m256i second = _mm256_and_si256(_mm256_shuffle_epi8(bothLanes(letters.low.data() + 16), lowHalves),
        _mm256_shuffle_epi8(bothLanes(letters.high.data() + 16), highHalves));
    const __m256i wordBits = _mm256_set1_epi8(static_cast<char>(FillerWords::PlainLetters::wordBits));
    const uint64_t plainIn = plain;
    const uint64_t wordsIn = nonZero(_mm256_and_si256(second, wordBits));
    const uint64_t lettersIn = nonZero(_mm256_or_si256(first, _mm256_andnot_si256(wordBits, second)));
    uint64_t mayStart
        = nonZero(_mm256_or_si256(_mm256_and_si256(first, _mm256_set1_epi8(static_cast<char>(letters.starts[0]))),
            _mm256_and_si256(second, _mm256_set1_epi8(static_cast<char>(letters.starts[1])))));
    uint64_t mayEnd = ~wordsIn & plainIn;
    const uint64_t foreign = wordsIn & ~lettersIn;
    for (uint64_t others = ~plainIn & 0xFFFFFFFFULL; others != 0; others &= others - 1) {
        const auto j = static_cast<unsigned>(__builtin_ctzll(others));
        const uint8_t kind = kinds[units[j]];
        mayStart |= static_cast<uint64_t>(kind & mayStartAFiller) << j;
        mayEnd |= static_cast<uint64_t>((kind & mayEndAWord) >> 1) << j;
    }
    return Block{mayStart & ((mayEnd << 1) | ((before & mayEndAWord) >> 1)), mayEnd, foreign};
}

#endif

} // namespace

std::optional<FillerWords> FillerWords::parse(const std::vector<std::u16string_view>& fragments)
{
    FillerWords words;
    for (std::u16string_view fragment : fragments) {
        Filler filler;
        const auto length = static_cast<int32_t>(fragment.size());
        for (int32_t i = 0; i < length;) {
            UChar32 c;
            U16_NEXT(fragment.data(), i, length, c);
            const UChar32 letter = simplyFolded(c);
            if (letter < 0 || !WordIndex::isLetterOrNumber(c))
                return std::nullopt;
            Run run{letter, 1, false};
            auto at = static_cast<std::size_t>(i);
            if (at < fragment.size() && fragment[at] == u'+') {
                run.more = true;
                ++at;
            } else if (at < fragment.size() && fragment[at] == u'{') {
                ++at;
                run.least = number(fragment, at);
                if (run.least < 1 || at >= fragment.size())
                    return std::nullopt;
                if (fragment[at] == u',') {
                    run.more = true;
                    ++at;
                }
                if (at >= fragment.size() || fragment[at] != u'}')
                    return std::nullopt;
                ++at;
            }
            i = static_cast<int32_t>(at);
            // Runs of one letter in a row are one run.
            if (!filler.empty() && filler.back().letter == run.letter) {
                filler.back().least += run.least;
                filler.back().more = filler.back().more || run.more;
            } else {
                filler.push_back(run);
            }
        }
        if (filler.empty())
            return std::nullopt;
        for (const Run& run : filler) {
            if (std::find(words.letters_.begin(), words.letters_.end(), run.letter) == words.letters_.end())
                words.letters_.push_back(run.letter);
        }
        words.fillers_.push_back(std::move(filler));
    }
    // Below U+0500 (Latin and Cyrillic) the first letters are told exactly;
    // above, every letter, number and surrogate needs a look.
    words.units_.resize(0x10000);
    for (UChar32 unit = 0; unit < 0x10000; ++unit) {
        const bool surrogate = U16_IS_SURROGATE(unit);
        const bool wordUnit = !surrogate && WordIndex::isLetterOrNumber(unit);
        bool mayStart = wordUnit || U16_IS_LEAD(unit);
        if (unit < 0x500 && wordUnit) {
            const UChar32 folded = simplyFolded(unit);
            mayStart = folded < 0 || words.startsAFiller(folded);
        }
        words.units_[static_cast<std::size_t>(unit)]
            = static_cast<uint8_t>((mayStart ? mayStartAFiller : 0) | (wordUnit ? 0 : mayEndAWord));
    }
    // Each plain letter gets a bit of its own, set by the two halves of the
    // byte of each of its cases (the cases differ in the high half alone, so
    // that no other byte has both halves); with more letters than bits the
    // blocks are read by the table alone. The bits of letters and numbers
    // are set alike, by ranges whose bytes are all of the kind.
    std::size_t bit = 0;
    const auto set = [&](std::size_t which, uint8_t low, uint8_t high) {
        words.plain_.low[(which / 8) * 16 + low] |= static_cast<uint8_t>(1 << (which % 8));
        words.plain_.high[(which / 8) * 16 + high] |= static_cast<uint8_t>(1 << (which % 8));
    };
    words.plain_.usable = true;
    for (const UChar32 letter : words.letters_) {
        const bool ascii = letter < 0x80;
        if (!ascii && (letter < 0x430 || letter >= 0x460))
            continue;
        if (bit == PlainLetters::letterCount) {
            words.plain_.usable = false;
            break;
        }
        const auto key = static_cast<uint8_t>(ascii ? letter : letter - 0x380);
        const bool lower = ascii ? letter >= u'a' && letter <= u'z' : true;
        set(bit, key & 0x0F, key >> 4);
        if (lower) // А…Я 0x20 before, Ѐ…Џ 0x50 before, A…Z 0x20 before
            set(bit, key & 0x0F, static_cast<uint8_t>((key >> 4) - (!ascii && letter >= 0x450 ? 5 : 2)));
        if (words.startsAFiller(letter))
            words.plain_.starts[bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
        ++bit;
    }
    // Digits; A…O, a…o; P…Z, p…z; U+0400…U+045F.
    for (uint8_t low = 0; low < 16; ++low) {
        if (low <= 9)
            set(PlainLetters::letterCount, low, 3);
        if (low >= 1) {
            set(PlainLetters::letterCount + 1, low, 4);
            set(PlainLetters::letterCount + 1, low, 6);
        }
        if (low <= 0xA) {
            set(PlainLetters::letterCount + 2, low, 5);
            set(PlainLetters::letterCount + 2, low, 7);
        }
        for (uint8_t high = 8; high <= 0xD; ++high)
            set(PlainLetters::letterCount + 3, low, high);
    }
    return words;
}

bool FillerWords::matches(const Filler& filler, std::u16string_view word)
{
    const auto length = static_cast<int32_t>(word.size());
    std::size_t run = 0;
    int32_t count = 0;
    const auto fits = [&] {
        const Run& r = filler[run];
        return count >= r.least && (r.more || count == r.least);
    };
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(word.data(), i, length, c);
        const UChar32 letter = simplyFolded(c);
        if (count > 0 && letter == filler[run].letter) {
            ++count;
            continue;
        }
        if (count > 0) {
            if (!fits())
                return false;
            ++run;
        }
        if (run >= filler.size() || letter != filler[run].letter)
            return false;
        count = 1;
    }
    return count > 0 && run + 1 == filler.size() && fits();
}

bool FillerWords::startsAFiller(UChar32 folded) const
{
    return std::any_of(fillers_.begin(), fillers_.end(), [&](const Filler& f) { return f.front().letter == folded; });
}

FillerWords::Verdict FillerWords::verdict(std::u16string_view word) const
{
    const auto length = static_cast<int32_t>(word.size());
    if (length == 0)
        return Verdict::no;
    // A character that folds one-to-one into a letter of no filler rules the
    // word out, whatever the others are; so does a first letter no filler
    // starts with. Otherwise a character that does not fold one-to-one
    // leaves the answer to the full pattern.
    int32_t i = 0;
    UChar32 first;
    U16_NEXT(word.data(), i, length, first);
    first = simplyFolded(first);
    if (first >= 0 && !startsAFiller(first))
        return Verdict::no;
    bool simple = first >= 0;
    while (i < length) {
        UChar32 c;
        U16_NEXT(word.data(), i, length, c);
        const UChar32 folded = simplyFolded(c);
        if (folded < 0)
            simple = false;
        else if (std::find(letters_.begin(), letters_.end(), folded) == letters_.end())
            return Verdict::no;
    }
    if (!simple)
        return Verdict::unknown;
    for (const Filler& filler : fillers_) {
        if (filler.front().letter == first && matches(filler, word))
            return Verdict::yes;
    }
    return Verdict::no;
}

bool FillerWords::mayBe(std::u16string_view word) const
{
    return verdict(word) != Verdict::no;
}

bool FillerWords::is(std::u16string_view word) const
{
    return verdict(word) == Verdict::yes;
}

std::optional<FillerWords::Word> FillerWords::wordAt(std::u16string_view text, int32_t at, int32_t& resume) const
{
    const char16_t* units = text.data();
    const auto length = static_cast<int32_t>(text.size());
    const uint8_t* kinds = units_.data();
    resume = at + 1;
    int32_t end = at;
    UChar32 c;
    U16_NEXT(units, end, length, c);
    if (!WordIndex::isLetterOrNumber(c))
        return std::nullopt;
    if (at > 0) {
        int32_t previous = at;
        UChar32 p;
        U16_PREV(units, 0, previous, p);
        if (WordIndex::isLetterOrNumber(p))
            return std::nullopt;
    }
    while (end < length) {
        if ((kinds[units[end]] & mayEndAWord) == 0) {
            ++end; // a letter or number of the Basic Multilingual Plane
            continue;
        }
        int32_t after = end;
        U16_NEXT(units, after, length, c);
        if (!WordIndex::isLetterOrNumber(c))
            break;
        end = after;
    }
    const Verdict found = verdict(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at)));
    if (found != Verdict::no)
        return Word{at, end, found == Verdict::yes};
    // The rest of the word starts nothing.
    resume = end;
    return std::nullopt;
}

std::optional<FillerWords::Word> FillerWords::nextWord(std::u16string_view text, int32_t from, VectorPath path) const
{
    const char16_t* units = text.data();
    const auto length = static_cast<int32_t>(text.size());
    const uint8_t* kinds = units_.data();
    uint8_t before = from > 0 && from <= length ? kinds[units[from - 1]] : mayEndAWord;
    int32_t at = from;
#ifdef ORVANE_PLAIN_UNITS
    // Blocks of 32 units: the candidates of each are told at once, and the
    // block is read again only past a word that runs out of it.
    while (path == VectorPath::avx512 && plain_.usable && at >= 0 && at + 32 <= length) {
        int32_t next = at + 32;
        const Block block = blockAt(units + at, kinds, plain_, before);
        for (uint64_t found = block.candidates; found != 0;) {
            // A word with a letter of no filler before where it may end
            // cannot be one (see verdict()).
            const auto start = static_cast<unsigned>(__builtin_ctzll(found));
            const auto end = static_cast<unsigned>(__builtin_ctzll((block.mayEnd | (1ULL << 32)) & (~1ULL << start)));
            if (((block.foreign >> start) & ((1ULL << (end - start)) - 1)) != 0) {
                found &= ~0ULL << end;
                continue;
            }
            int32_t resume;
            if (auto word = wordAt(text, at + static_cast<int32_t>(start), resume))
                return word;
            if (resume >= at + 32) {
                next = resume;
                break;
            }
            found &= ~0ULL << (resume - at);
        }
        at = next;
        before = kinds[units[at - 1]];
    }
#else
    (void)path;
#endif
    for (; at < length; ++at) {
        // Most units are passed over here: those that start no filler, and
        // those right after a letter or number. A trail surrogate never
        // starts a word.
        const uint8_t kind = kinds[units[at]];
        const bool candidate = (kind & mayStartAFiller) & (before >> 1);
        before = kind;
        if (!candidate)
            continue;
        int32_t resume;
        if (auto word = wordAt(text, at, resume))
            return word;
        at = resume - 1;
        before = kinds[units[at]];
    }
    return std::nullopt;
}

} // namespace orvane
