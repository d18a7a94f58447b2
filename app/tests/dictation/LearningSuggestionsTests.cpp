/*
 * Checks how learned-word suggestions are merged with the words already on show, capped at three,
 * with declined words pushed behind new ones and accepted words freed again, and how the
 * confirmation question is worded.
 */
#include <gtest/gtest.h>

#include "app/dictation/LearningSuggestions.h"

namespace orvane {
namespace {

// Every word in these tests is built with its third field false, so the equality checks turn on
// the heard and written forms only.
LearnedWord word(std::string heard, std::string written)
{
    return {std::move(heard), std::move(written), false};
}

TEST(LearningSuggestions, WordsOnShowComeFirstThenNewOnesAtMostThree)
{
    LearningSuggestions s;
    const std::vector<LearnedWord> onShow{word("a", "A1"), word("b", "B1")};
    // The words on show, a and b, stay first; of the new ones only c fits under the cap of three,
    // the repeated a is not added twice and d is dropped.
    EXPECT_EQ(s.merge(onShow, {word("c", "C1"), word("a", "A1"), word("d", "D1")}),
        (std::vector<LearnedWord>{word("a", "A1"), word("b", "B1"), word("c", "C1")}));
    EXPECT_EQ(s.merge({}, {word("1", "x1"), word("2", "x2"), word("3", "x3"), word("4", "x4"), word("5", "x5")}),
        (std::vector<LearnedWord>{word("1", "x1"), word("2", "x2"), word("3", "x3")}));
    // The same word twice in one batch is offered once.
    EXPECT_EQ(s.merge({}, {word("1", "x1"), word("1", "x1")}), (std::vector<LearnedWord>{word("1", "x1")}));
}

TEST(LearningSuggestions, DeclinedWordsComeAfterNewOnes)
{
    LearningSuggestions s;
    const std::vector<LearnedWord> refused{word("a", "A1"), word("b", "B1")};
    s.declined(refused);
    EXPECT_EQ(s.merge(refused, {word("c", "C1"), word("d", "D1")}),
        (std::vector<LearnedWord>{word("c", "C1"), word("d", "D1"), word("a", "A1")}));
    // Still offered when nothing newer is found.
    EXPECT_EQ(s.merge(refused, {}), refused);
    // Learning a word lifts its refusal.
    s.accepted({word("a", "A1")});
    EXPECT_EQ(s.declinedWords(), (std::vector<LearnedWord>{word("b", "B1")}));
    // Once a is accepted it is no longer declined, so as a word on show it comes first; b is still
    // declined and goes after the new c.
    EXPECT_EQ(s.merge(refused, {word("c", "C1")}),
        (std::vector<LearnedWord>{word("a", "A1"), word("c", "C1"), word("b", "B1")}));
}

TEST(LearningSuggestions, QuestionNamesWhatWasHeardUnlessOnlyTheCaseChanged)
{
    // москва and Москва differ only in case, so no «вместо» part is written for that word.
    EXPECT_EQ(LearningSuggestions::question({word("кубернетис", "Kubernetes"), word("москва", "Москва")}),
        "Запомнить в словаре: Kubernetes (вместо «кубернетис»), Москва?");
    EXPECT_EQ(
        LearningSuggestions::question({word("гит хаб", "GitHub")}), "Запомнить в словаре: GitHub (вместо «гит хаб»)?");
}

} // namespace
} // namespace orvane
