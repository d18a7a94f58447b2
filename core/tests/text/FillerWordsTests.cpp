/*
 * Tests FillerWords: which pattern fragments parse, which whole words may be fillers and which
 * certainly are, and where nextWord finds the next candidate word. The last test compares nextWord
 * with firstWord, a reference that reads one code point at a time. It runs on the portable path
 * and on fastestPath(). The texts are awkward ones, ones with fillers placed around 16, 32 and 64
 * units in, and seeded random ones. Each search resumes from the end of the word found before.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "core/tests/text/WordTexts.h"
#include "core/text/FillerWords.h"
#include "core/text/WordIndex.h"

using namespace orvane;

namespace {

// Turns a UTF-16 view into UTF-8 so gtest can print the failing case.
std::string utf8(std::u16string_view text)
{
    std::string out;
    return icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
}

} // namespace

TEST(FillerWords, ReadsLettersWithTheirRepetitionsOnly)
{
    // Readable fragments are chains of letters, each optionally followed by +, {2} or {3,}.
    // Optional, zero-based, bounded, grouped, class, alternative and wildcard forms are rejected,
    // as are an empty fragment and ß.
    const struct {
        std::vector<std::u16string_view> fragments;
        bool readable;
    } cases[] = {
        {{u"э+", u"эм+", u"м{3,}", u"хм+", u"а+эм"}, true},
        {{u"um+", u"uh+", u"erm+", u"hmm+", u"uhm+"}, true},
        {{u"м{2}"}, true},
        {{u"м*"}, false},
        {{u"м?"}, false},
        {{u"м{0,}"}, false},
        {{u"м{2,5}"}, false},
        {{u"м{"}, false},
        {{u"(эм)+"}, false},
        {{u"[эм]"}, false},
        {{u"э|м"}, false},
        {{u"."}, false},
        {{u"\\w"}, false},
        {{u""}, false},
        {{u"ß"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FillerWords::parse(c.fragments).has_value(), c.readable) << utf8(c.fragments.front());
    }
}

TEST(FillerWords, TellsWhichWholeWordsMayBeFillers)
{
    const auto words = FillerWords::parse({u"э+", u"м{3,}", u"а+эм", u"hmm+", u"у{2}х"});
    ASSERT_TRUE(words);
    // Case does not matter, so "МмМм" matches м{3,}. A fixed count is exact: у{2}х takes "уух" but
    // neither "ух" nor "уууух".
    const struct {
        std::u16string_view word;
        bool filler;
        bool certain; // told by hand, without the full pattern
    } cases[] = {
        {u"э", true, true}, {u"ЭЭЭ", true, true}, {u"Ээ", true, true}, {u"эм", false, false}, {u"мм", false, false},
        {u"ммм", true, true}, {u"МмМм", true, true}, {u"аэм", true, true}, {u"ААЭм", true, true},
        {u"эма", false, false}, {u"аэмм", false, false}, {u"hmm", true, true}, {u"HMMM", true, true},
        {u"hm", false, false}, {u"hmmh", false, false}, {u"уух", true, true}, {u"ух", false, false},
        {u"уууух", false, false}, {u"ё", false, false}, {u"е", false, false}, {u"э1", false, false},
        {u"", false, false},
        // Characters that do not fold one-to-one are left to the full pattern.
        {u"hẖ", true, false}, {u"İ", true, false}, {u"ß", true, false}, {u"İm", true, false},
        // ... unless another character is in none of the fillers.
        {u"hẖl", false, false}, {u"İx", false, false}, {u"xß", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(words->mayBe(c.word), c.filler) << utf8(c.word);
        EXPECT_EQ(words->is(c.word), c.certain) << utf8(c.word);
    }
}

TEST(FillerWords, FindsTheNextWordThatMayBeAFiller)
{
    const auto words = FillerWords::parse({u"эм+", u"um+"});
    ASSERT_TRUE(words);
    using Word = FillerWords::Word;
    // Positions are UTF-16 units. In "𝐀um um" the surrogate pair takes units 0 and 1, so the first
    // word ends at 4. A search from 1 skips that word because it starts before 1, and finds "um"
    // at 5 to 7. A word is a whole run of letters and digits, so "даэм" and "1эм" are not fillers.
    const struct {
        std::u16string_view text;
        int32_t from;
        std::optional<Word> word;
    } cases[] = {
        {u"эм да", 0, Word{0, 2, true}},
        {u"да эм", 0, Word{3, 5, true}},
        {u"да эм", 1, Word{3, 5, true}},
        {u"да эм", 4, std::nullopt}, // inside the word
        {u"даэм эмм", 0, Word{5, 8, true}},
        {u"1эм эм1 ,um", 0, Word{9, 11, true}},
        {u"👍um", 0, Word{2, 4, true}},
        {u"эм👍", 0, Word{0, 2, true}},
        {u"𝐀um um", 0, Word{0, 4, false}}, // a letter outside the Basic Multilingual Plane: left to the pattern
        {u"𝐀um um", 1, Word{5, 7, true}},
        {u"эмİ", 0, Word{0, 3, false}},    // left to the full pattern
        {u"", 0, std::nullopt},
        {u"да нет", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(words->nextWord(c.text, c.from), c.word) << utf8(c.text) << " from " << c.from;
    }
}

namespace {

// The first word at or after `from` that may be a filler, read one code
// point at a time.
std::optional<FillerWords::Word> firstWord(const FillerWords& words, std::u16string_view text, int32_t from)
{
    // A word may start only at a letter or number that follows a code point which is neither and
    // lies at or after from. A word that starts before from is passed over whole, because
    // afterWord stays set through it.
    const auto length = static_cast<int32_t>(text.size());
    bool afterWord = false;
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U16_NEXT(text.data(), i, length, c);
        const bool word = WordIndex::isLetterOrNumber(c);
        if (word && !afterWord && start >= from) {
            // The word runs on while code points are letters or numbers; end stays just past the
            // last one taken.
            int32_t end = i;
            for (int32_t next = end; next < length;) {
                U16_NEXT(text.data(), next, length, c);
                if (!WordIndex::isLetterOrNumber(c))
                    break;
                end = next;
            }
            const std::u16string_view found
                = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
            // When the word cannot be a filler the scan goes on inside it, but afterWord keeps its
            // later code points from starting a new word.
            if (words.mayBe(found))
                return FillerWords::Word{start, end, words.is(found)};
        }
        afterWord = word;
    }
    return std::nullopt;
}

} // namespace

// Every path finds the words a reading one code point at a time finds, from
// every place a search goes on from, in texts that are awkward to read and
// with fillers at the edges of blocks.
TEST(FillerWords, EveryPathFindsTheWordsOfAReadingByCodePoints)
{
    std::vector<std::u16string> texts = texts::awkwardWordTexts();
    for (const std::size_t edge : {16u, 32u, 64u}) {
        // Prefix lengths run from edge-4 to edge+1, so the fillers start just before, at and just
        // after each edge.
        for (std::size_t before = edge - 4; before <= edge + 1; ++before) {
            texts.push_back(std::u16string(before, u',') + u"эмм, Ммм um ЭЭ hmmm");
            texts.push_back(std::u16string(before, u'ж') + u" ЭЭЭ");
            texts.push_back(std::u16string(before, u' ') + u"мыло эм1 ёж HmM");
            // Units outside the plain ranges, which only the table tells.
            texts.push_back(std::u16string(before, u'-') + u"a\u0301𝐀 ω\u0345 éэм");
        }
    }
    // A fixed seed keeps the random texts the same on every run; each text has 0 to 119 pieces.
    std::mt19937 random(3);
    const std::vector<std::u16string> pieces{u"эм", u"ЭЭ", u"ммм", u"Хм", u"аэм", u"um", u"Hmm", u"erm", u"мы", u"это",
        u"hello", u"é", u"🙂", u" ", u" ", u", ", u"…", u"1", u"\u0301", u"İ", u"ς", u"ЁЖ"};
    for (int t = 0; t < 200; ++t) {
        std::u16string text;
        for (std::size_t i = random() % 120; i > 0; --i)
            text += pieces[random() % pieces.size()];
        texts.push_back(text);
    }
    const std::vector<std::vector<std::u16string_view>> lists{
        {u"э+", u"эм+", u"м{3,}", u"хм+", u"а+эм"},
        {u"um+", u"uh+", u"erm+", u"hmm+", u"uhm+"},
        {u"э+", u"эм+", u"м{3,}", u"хм+", u"а+эм", u"um+", u"uh+", u"erm+", u"hmm+", u"uhm+"},
        {u"é+", u"ω+", u"1{2,}", u"ёж"},
        // More letters than the blocks tell apart.
        {u"abcdefghij", u"klmnopqrs", u"эюя"},
    };
    for (const auto& list : lists) {
        const auto words = FillerWords::parse(list);
        ASSERT_TRUE(words) << utf8(list.front());
        for (const std::u16string& text : texts) {
            // Each search resumes at the end of the word found before, as a caller walking the
            // text would, and stops at the first miss. An empty text is still searched once, from
            // 0.
            for (int32_t from = 0; from <= static_cast<int32_t>(text.size());) {
                const auto expected = firstWord(*words, text, from);
                // Both the portable path and the fastest available one must match the reference
                // exactly, including the certainty flag.
                for (const VectorPath path : {VectorPath::portable, fastestPath()}) {
                    ASSERT_EQ(words->nextWord(text, from, path), expected)
                        << utf8(list.front()) << " in " << utf8(text) << " from " << from << " by path "
                        << static_cast<int>(path);
                }
                if (!expected)
                    break;
                from = expected->end;
            }
        }
    }
}
