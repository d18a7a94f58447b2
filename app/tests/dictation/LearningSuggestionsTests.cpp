#include <gtest/gtest.h>

#include "app/dictation/LearningSuggestions.h"

namespace orvane {
namespace {

LearnedWord w(std::string heard, std::string written)
{
    return {std::move(heard), std::move(written), false};
}

TEST(LearningSuggestions, WordsOnShowComeFirstThenNewOnesAtMostThree)
{
    LearningSuggestions s;
    const std::vector<LearnedWord> onShow{w("a", "A1"), w("b", "B1")};
    EXPECT_EQ(s.merge(onShow, {w("c", "C1"), w("a", "A1"), w("d", "D1")}),
        (std::vector<LearnedWord>{w("a", "A1"), w("b", "B1"), w("c", "C1")}));
    EXPECT_EQ(s.merge({}, {w("1", "x1"), w("2", "x2"), w("3", "x3"), w("4", "x4"), w("5", "x5")}),
        (std::vector<LearnedWord>{w("1", "x1"), w("2", "x2"), w("3", "x3")}));
    // The same word twice in one batch is offered once.
    EXPECT_EQ(s.merge({}, {w("1", "x1"), w("1", "x1")}), (std::vector<LearnedWord>{w("1", "x1")}));
}

TEST(LearningSuggestions, DeclinedWordsComeAfterNewOnes)
{
    LearningSuggestions s;
    const std::vector<LearnedWord> refused{w("a", "A1"), w("b", "B1")};
    s.declined(refused);
    EXPECT_EQ(s.merge(refused, {w("c", "C1"), w("d", "D1")}),
        (std::vector<LearnedWord>{w("c", "C1"), w("d", "D1"), w("a", "A1")}));
    // Still offered when nothing newer is found.
    EXPECT_EQ(s.merge(refused, {}), refused);
    // Learning a word lifts its refusal.
    s.accepted({w("a", "A1")});
    EXPECT_EQ(s.declinedWords(), (std::vector<LearnedWord>{w("b", "B1")}));
    EXPECT_EQ(s.merge(refused, {w("c", "C1")}), (std::vector<LearnedWord>{w("a", "A1"), w("c", "C1"), w("b", "B1")}));
}

TEST(LearningSuggestions, QuestionNamesWhatWasHeardUnlessOnlyTheCaseChanged)
{
    EXPECT_EQ(LearningSuggestions::question({w("кубернетис", "Kubernetes"), w("москва", "Москва")}),
        "Запомнить в словаре: Kubernetes (вместо «кубернетис»), Москва?");
    EXPECT_EQ(
        LearningSuggestions::question({w("гит хаб", "GitHub")}), "Запомнить в словаре: GitHub (вместо «гит хаб»)?");
}

} // namespace
} // namespace orvane
