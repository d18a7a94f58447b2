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
    } cases[] = {
        {u"э", true}, {u"ЭЭЭ", true}, {u"Ээ", true}, {u"эм", false}, {u"мм", false}, {u"ммм", true},
        {u"МмМм", true}, {u"аэм", true}, {u"ААЭм", true}, {u"эма", false}, {u"аэмм", false}, {u"hmm", true},
        {u"HMMM", true}, {u"hm", false}, {u"hmmh", false}, {u"уух", true}, {u"ух", false}, {u"уууух", false},
        {u"ё", false}, {u"е", false}, {u"э1", false}, {u"", false},
        // Characters that do not fold one-to-one are left to the full pattern.
        {u"hẖ", true}, {u"İ", true}, {u"ß", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(words->mayBe(c.word), c.filler) << utf8(c.word);
}

TEST(FillerWords, FindsTheNextWordThatMayBeAFiller)
{
    const auto words = FillerWords::parse({u"эм+", u"um+"});
    ASSERT_TRUE(words);
    const struct {
        std::u16string_view text;
        int32_t from;
        std::optional<int32_t> at;
    } cases[] = {
        {u"эм да", 0, 0},
        {u"да эм", 0, 3},
        {u"да эм", 1, 3},
        {u"да эм", 4, std::nullopt}, // inside the word
        {u"даэм эмм", 0, 5},
        {u"1эм эм1 ,um", 0, 9},
        {u"👍um", 0, 2},
        {u"", 0, std::nullopt},
        {u"да нет", 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(words->next(c.text, c.from), c.at) << utf8(c.text) << " from " << c.from;
}
