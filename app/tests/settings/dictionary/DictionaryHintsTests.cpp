/*
 * Checks DictionaryHints, the tally of how many dictionary entries serve as hints and how many
 * characters they take, together with its Russian count line. The parameterised cases pin the
 * limits: 50 hints in 400 characters pass, while one more character or one more hint sets
 * overLimit. Characters are counted as user-perceived characters, with two for each ", " between
 * forms.
 */
#include "app/settings/dictionary/DictionaryHints.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace orvane::settings {
namespace {

// `count` distinct hint entries, each form `length` characters long.
UserDictionary hints(int count, int length, const char* letter = "w")
{
    UserDictionary dictionary;
    for (int i = 0; i < count; ++i) {
        char digits[16];
        // %0*d pads i with zeros to length - 1 digits, so with the leading letter each form has
        // exactly length characters: length 6 and i 7 give "w00007", provided i fits in that many
        // digits.
        std::snprintf(digits, sizeof digits, "%0*d", length - 1, i);
        dictionary.entries.push_back(DictionaryEntry::withPhrase(Uuid::random(), std::string(letter) + digits));
    }
    return dictionary;
}

struct HintsCase {
    const char* name;
    UserDictionary dictionary;
    DictionaryHints expected;
    bool overLimit;
};

class HintsTest : public ::testing::TestWithParam<HintsCase> { };

TEST_P(HintsTest, CountsAndLimit)
{
    const auto& c = GetParam();
    const auto hints = DictionaryHints::of(c.dictionary);
    EXPECT_EQ(hints, c.expected) << c.name;
    EXPECT_EQ(hints.overLimit(), c.overLimit) << c.name;
}

UserDictionary fiftyInFourHundred()
{
    // 48 forms of 6 characters and 2 of 7, with ", " between: 288 + 14 + 98 = 400.
    auto dictionary = hints(48, 6);
    // The x prefix keeps these two forms apart from the 48 w forms.
    const auto longer = hints(2, 7, "x");
    dictionary.entries.insert(dictionary.entries.end(), longer.entries.begin(), longer.entries.end());
    return dictionary;
}

UserDictionary fiftyInFourHundredOne()
{
    auto dictionary = fiftyInFourHundred();
    // One more character on the last form moves the total from 400 to 401.
    dictionary.entries.back().forms.front() += "z";
    return dictionary;
}

UserDictionary combiningMarks()
{
    // "е" with a combining diaeresis is one character of two code points.
    UserDictionary dictionary;
    dictionary.entries.push_back(DictionaryEntry::withPhrase(Uuid::random(), "е\u0308ж"));
    dictionary.entries.push_back(DictionaryEntry::withPhrase(Uuid::random(), "Orvane"));
    return dictionary;
}

// 51 forms of 3 characters and 50 separators of 2 make 253 characters, under 400, so the count
// alone is over the limit. In the last case "е" with its mark and "ж" count as 2, "Orvane" as 6
// and the separator as 2.
INSTANTIATE_TEST_SUITE_P(Limits, HintsTest,
    ::testing::Values(HintsCase{"empty", {}, {0, 0}, false},
        HintsCase{"50 hints in exactly 400 characters", fiftyInFourHundred(), {50, 400}, false},
        HintsCase{"401 characters", fiftyInFourHundredOne(), {50, 401}, true},
        HintsCase{"51 hints", hints(51, 3), {51, 51 * 3 + 50 * 2}, true},
        HintsCase{"user-perceived characters", combiningMarks(), {2, 2 + 2 + 6}, false}));

TEST(DictionaryHints, CountLineSaysTheCharactersInTheRussianPlural)
{
    // The noun follows the Russian plural of the character count: 1 and 21 take one form, 73 and
    // 1234 another, and 0 and 12 a third.
    EXPECT_EQ((DictionaryHints{0, 0}.countLine()), "Подсказок для моделей сейчас: 0 (0 символов)");
    EXPECT_EQ((DictionaryHints{1, 1}.countLine()), "Подсказок для моделей сейчас: 1 (1 символ)");
    EXPECT_EQ((DictionaryHints{12, 73}.countLine()), "Подсказок для моделей сейчас: 12 (73 символа)");
    EXPECT_EQ((DictionaryHints{3, 21}.countLine()), "Подсказок для моделей сейчас: 3 (21 символ)");
    EXPECT_EQ((DictionaryHints{51, 1234}.countLine()), "Подсказок для моделей сейчас: 51 (1234 символа)");
    EXPECT_EQ((DictionaryHints{2, 12}.countLine()), "Подсказок для моделей сейчас: 2 (12 символов)");
}

} // namespace
} // namespace orvane::settings
