#include <gtest/gtest.h>

#include <string>

#include <unicode/unistr.h>

#include "core/text/FillerWords.h"

using namespace orvane;

namespace {

std::string utf8(std::u16string_view text)
{
    std::string out;
    return icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
}

} // namespace

TEST(FillerWords, ReadsLettersWithTheirRepetitionsOnly)
{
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
