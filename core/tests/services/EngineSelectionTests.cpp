/*
 * Checks EngineSelection::choose, which picks the engine to run from a wanted id and an optional
 * fallback. It does so through three callbacks: whether an engine is usable, whether it is still
 * preparing, and which alternative to use meanwhile. The result is a Choice holding the engine,
 * the ordered list of engines to try, and an optional Substitution that records why and by what
 * the wanted engine was replaced.
 */
#include <gtest/gtest.h>

#include "core/services/EngineSelection.h"

using namespace orvane;
using EngineSelection::Choice;
using EngineSelection::Substitution;

namespace {

// The three questions, each counting how often it was asked and about whom.
// Every engine but the wanted one is usable as `othersUsable` says.
struct Questions {
    bool usable = true;
    bool othersUsable = true;
    bool preparing = false;
    std::optional<std::string> alternative;
    std::string wanted;
    int preparingAsked = 0, alternativeAsked = 0;
    std::vector<std::string> askedAbout; // by the preparing and alternative questions

    Choice choose(const std::string& id, const std::optional<std::string>& fallback)
    {
        wanted = id;
        // The usable callback answers `usable` for the wanted id and `othersUsable` for every
        // other id. The other two callbacks count their calls and record which engine they were
        // asked about.
        return EngineSelection::choose(
            id, fallback, [this](const std::string& engine) { return engine == wanted ? usable : othersUsable; },
            [this](const std::string& engine) {
                ++preparingAsked;
                askedAbout.push_back(engine);
                return preparing;
            },
            [this](const std::string& engine) {
                ++alternativeAsked;
                askedAbout.push_back(engine);
                return alternative;
            });
    }
};

} // namespace

TEST(EngineSelection, EveryCaseOfTheChoice)
{
    const std::string W = "local.whisper.small", F = "cloud.groq", A = "local.parakeet.v3", S = "apple.speech";
    struct Case {
        bool usable, othersUsable, preparing;
        std::optional<std::string> alternative, fallback;
        Choice expected;
        int preparingAsked, alternativeAsked;
    };
    // Reading the table: a usable, ready engine is tried first, with the fallback after it. A
    // preparing engine with an alternative A gives way to A, marked preparing, and when A equals
    // the fallback it is listed once. An unusable engine asks no question and moves to the
    // fallback, or to the system engine when there is none, marked notReady. When the fallback is
    // the wanted engine itself, or the other engines are unusable, only the wanted engine stays.
    // In the last case A is still taken while the unusable fallback is dropped.
    const std::vector<Case> cases = {
        {true, true, false, std::nullopt, F, {W, {W, F}, std::nullopt}, 1, 0},
        {true, true, false, std::nullopt, std::nullopt, {W, {W}, std::nullopt}, 1, 0},
        {true, true, true, A, F, {A, {A, F}, Substitution::preparing(W, A)}, 1, 1},
        {true, true, true, F, F, {F, {F}, Substitution::preparing(W, F)}, 1, 1},
        {true, true, true, std::nullopt, F, {W, {W, F}, std::nullopt}, 1, 1},
        {false, true, false, std::nullopt, F, {F, {F}, Substitution::notReady(W, F)}, 0, 0},
        {false, true, true, A, std::nullopt, {S, {S}, Substitution::notReady(W, S)}, 0, 0},
        {false, true, false, std::nullopt, W, {W, {W}, std::nullopt}, 0, 0},
        // A stand-in that cannot run either is neither put in place nor tried.
        {false, false, false, std::nullopt, F, {W, {W}, std::nullopt}, 0, 0},
        {false, false, false, std::nullopt, std::nullopt, {W, {W}, std::nullopt}, 0, 0},
        {true, false, false, std::nullopt, S, {W, {W}, std::nullopt}, 1, 0},
        {true, false, true, A, S, {A, {A}, Substitution::preparing(W, A)}, 1, 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Questions q;
        q.usable = c.usable;
        q.othersUsable = c.othersUsable;
        q.preparing = c.preparing;
        q.alternative = c.alternative;
        EXPECT_EQ(q.choose(W, c.fallback), c.expected) << "case " << i + 1;
        EXPECT_EQ(q.preparingAsked, c.preparingAsked) << "case " << i + 1;
        EXPECT_EQ(q.alternativeAsked, c.alternativeAsked) << "case " << i + 1;
        // The preparing and alternative questions are only ever asked about the wanted engine.
        for (const std::string& id : q.askedAbout)
            EXPECT_EQ(id, W) << "case " << i + 1;
    }
}

TEST(EngineSelection, TheSystemRecogniserIsNeverListedTwice)
{
    Questions q;
    q.usable = false;
    // When the system engine is both the wanted one and the engine to fall back to, it is listed
    // once, with no substitution.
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
    // Choices compare their lists as well as their engine, so a missing fallback makes two choices
    // differ.
    EXPECT_NE((Choice{"a", {"a", "b"}, std::nullopt}), (Choice{"a", {"a"}, std::nullopt}));
}
