// The words an edit adds, offered for the dictionary.

#include <gtest/gtest.h>

#include "app/history/NewWords.h"

namespace orvane::history {
namespace {

using Words = std::vector<std::string>;

TEST(NewWords, SplitsAtEverythingButLettersNumbersHyphensAndDots)
{
    const std::pair<std::string, Words> cases[] = {
        {"e-mail и 10.5", {"e-mail", "и", "10.5"}},
        {"слово, ещё", {"слово", "ещё"}},
        {"-пример-", {"пример"}},
        {"don't", {"don", "t"}},
        {"«Ремонт»", {"Ремонт"}},
        {"по-новому — вот", {"по-новому", "вот"}},
        {"... --", {"", ""}},
        {"", {}},
        {"日本語 text", {"日本語", "text"}},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(NewWords::words(text), words) << text;
}

TEST(NewWords, OffersWordsTheStoredTextDoesNotHave)
{
    struct Case {
        std::string original;
        std::string edited;
        Words offered;
    };
    const Case cases[] = {
        {"в москва", "в Москва", {}},                            // only the letter case changed
        {"я", "я он кот", {"кот"}},                              // two characters are too few
        {"", "Привет и привет", {"Привет"}},                     // once, as first written
        {"делаю", "делаю «Ремонт»", {"Ремонт"}},                 // punctuation stripped
        {"так", "так по-новому", {"по-новому"}},                 // hyphenated word whole
        {"", "один два три четыре пять шесть семь", {"один", "два", "три", "четыре", "пять", "шесть", "семь"}},
        {"раз два три", "три раз", {}},                          // deleting and re-ordering
        {"abc", "ABC abcd", {"abcd"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewWords::of(c.original, c.edited), c.offered) << c.edited;
    EXPECT_EQ(NewWords::shown, 6u);
}

} // namespace
} // namespace orvane::history
