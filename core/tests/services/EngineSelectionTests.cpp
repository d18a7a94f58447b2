#include <gtest/gtest.h>

#include "core/services/EngineSelection.h"

using namespace orvane;
using EngineSelection::Choice;
using EngineSelection::Substitution;

namespace {

// The three questions, each counting how often it was asked and about whom.
struct Questions {
    bool usable = true;
    bool preparing = false;
    std::optional<std::string> alternative;
    int usableAsked = 0, preparingAsked = 0, alternativeAsked = 0;
    std::vector<std::string> askedAbout;

    Choice choose(const std::string& wanted, const std::optional<std::string>& fallback)
    {
        return EngineSelection::choose(
            wanted, fallback,
            [this](const std::string& id) {
                ++usableAsked;
                askedAbout.push_back(id);
                return usable;
            },
            [this](const std::string& id) {
                ++preparingAsked;
                askedAbout.push_back(id);
                return preparing;
            },
            [this](const std::string& id) {
                ++alternativeAsked;
                askedAbout.push_back(id);
                return alternative;
            });
    }
};

} // namespace

TEST(EngineSelection, EveryCaseOfTheChoice)
{
    const std::string W = "local.whisper.small", F = "cloud.groq", A = "local.parakeet.v3";
    struct Case {
        bool usable, preparing;
        std::optional<std::string> alternative, fallback;
        Choice expected;
        int preparingAsked, alternativeAsked;
    };
    const std::vector<Case> cases = {
        {true, false, std::nullopt, F, {W, {W, F}, std::nullopt}, 1, 0},
        {true, false, std::nullopt, std::nullopt, {W, {W}, std::nullopt}, 1, 0},
        {true, true, A, F, {A, {A, F}, Substitution::preparing(W, A)}, 1, 1},
        {true, true, F, F, {F, {F}, Substitution::preparing(W, F)}, 1, 1},
        {true, true, std::nullopt, F, {W, {W, F}, std::nullopt}, 1, 1},
        {false, false, std::nullopt, F, {F, {F}, Substitution::notReady(W, F)}, 0, 0},
        {false, true, A, std::nullopt, {"apple.speech", {"apple.speech"}, Substitution::notReady(W, "apple.speech")}, 0,
            0},
        {false, false, std::nullopt, W, {W, {W}, std::nullopt}, 0, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Questions q;
        q.usable = c.usable;
        q.preparing = c.preparing;
        q.alternative = c.alternative;
        EXPECT_EQ(q.choose(W, c.fallback), c.expected) << "case " << i + 1;
        EXPECT_EQ(q.usableAsked, 1) << "case " << i + 1;
        EXPECT_EQ(q.preparingAsked, c.preparingAsked) << "case " << i + 1;
        EXPECT_EQ(q.alternativeAsked, c.alternativeAsked) << "case " << i + 1;
        for (const std::string& id : q.askedAbout)
            EXPECT_EQ(id, W) << "case " << i + 1;
    }
}

TEST(EngineSelection, TheSystemRecogniserIsNeverListedTwice)
{
    Questions q;
    q.usable = false;
    EXPECT_EQ(q.choose("apple.speech", std::nullopt), (Choice{"apple.speech", {"apple.speech"}, std::nullopt}));

    Questions withFallback;
    withFallback.usable = false;
    const Choice choice = withFallback.choose("cloud.openai", std::string("apple.speech"));
    EXPECT_EQ(
        choice, (Choice{"apple.speech", {"apple.speech"}, Substitution::notReady("cloud.openai", "apple.speech")}));
}

TEST(EngineSelection, SubstitutionsCompareCaseAndBothIds)
{
    EXPECT_EQ(Substitution::notReady("a", "b"), Substitution::notReady("a", "b"));
    EXPECT_NE(Substitution::notReady("a", "b"), Substitution::preparing("a", "b"));
    EXPECT_NE(Substitution::notReady("a", "b"), Substitution::notReady("a", "c"));
    EXPECT_NE((Choice{"a", {"a", "b"}, std::nullopt}), (Choice{"a", {"a"}, std::nullopt}));
}
