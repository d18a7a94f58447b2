/*
 * Checks how the controller offers words learned from the user's corrections. Each test starts
 * with learning turned on and one finished dictation whose text the corrections watcher is
 * following. `found` passes words to that watcher and settles the fixture before anything is
 * checked. The tests cover the notice text and anchoring, merging suggestions up to three,
 * dropping an offer while the pill is busy, learning on acceptance, and where hidden or declined
 * words go when new ones arrive.
 */
#include <gtest/gtest.h>

#include "app/tests/dictation/RoadFixture.h"

namespace orvane {
namespace {

using test::RoadTest;

LearnedWord w(std::string heard, std::string written)
{
    // The third field is always false for the words these tests build.
    return {std::move(heard), std::move(written), false};
}

class LearningTest : public RoadTest {
protected:
    LearningTest()
    {
        // Learning must be on before the dictation so that its inserted text gets watched.
        // Clearing the overlay calls afterwards leaves only the calls made by a suggestion.
        host.stored.text.learnFromCorrections = true;
        dictate();
        EXPECT_EQ(corrections->watched.size(), 1u);
        overlay.calls.clear();
    }
    void found(std::vector<LearnedWord> words)
    {
        corrections->found(std::move(words));
        // Settling runs the main-queue work that the watcher's report schedules, so the overlay is
        // up to date when checked.
        settle();
    }
};

TEST_F(LearningTest, CorrectionsAreOfferedAtTheFocusForTenSeconds)
{
    // The offer captures the focus once more to place the notice there.
    const int captures = focusCaptures;
    found({w("кубернетис", "Kubernetes")});
    EXPECT_EQ(overlay.model().phase(), Phase::notice);
    EXPECT_EQ(overlay.model().message(), "Запомнить в словаре: Kubernetes (вместо «кубернетис»)?");
    EXPECT_EQ(overlay.model().learnWords(), std::vector<LearnedWord>{w("кубернетис", "Kubernetes")});
    EXPECT_EQ(focusCaptures, captures + 1);
    EXPECT_EQ(overlay.calls, (std::vector<std::string>{"anchor", "update(5)", "hide(10.)"}));
}

TEST_F(LearningTest, ASecondSuggestionJoinsTheFirstAtMostThreeWithoutMovingThePill)
{
    found({w("a", "A1"), w("b", "B1")});
    overlay.calls.clear();
    // "a" is already offered and is not added again, and the merged list is cut at three, so "d"
    // is dropped. Because the notice is already anchored, no new anchor call is made.
    found({w("c", "C1"), w("d", "D1"), w("a", "A1")});
    EXPECT_EQ(overlay.model().learnWords(), (std::vector<LearnedWord>{w("a", "A1"), w("b", "B1"), w("c", "C1")}));
    EXPECT_EQ(overlay.calls, (std::vector<std::string>{"update(5)", "hide(10.)"})) << "not anchored again";
}

TEST_F(LearningTest, ACaseOnlyCorrectionNamesTheWrittenFormAlone)
{
    found({w("москва", "Москва")});
    EXPECT_EQ(overlay.model().message(), "Запомнить в словаре: Москва?");
}

// Three cases drop the offer: a notice already on show, pending text waiting to be placed, and a
// recording in progress.
TEST_F(LearningTest, ABusyPillOrWaitingTextDropsTheSuggestion)
{
    // A warning notice of the dictation is on show.
    overlay.model().setPhase(Phase::notice);
    found({w("a", "A1")});
    EXPECT_TRUE(overlay.model().learnWords().empty());
    overlay.hide();

    controller->pending().show({"текст", std::nullopt, "Курсор не в текстовом поле", false}, false);
    found({w("a", "A1")});
    EXPECT_TRUE(overlay.model().learnWords().empty());
    controller->pending().dismiss();

    controller->start(std::nullopt, false);
    found({w("a", "A1")});
    EXPECT_TRUE(overlay.model().learnWords().empty());
    controller->cancel(true);
}

TEST_F(LearningTest, AcceptingLearnsTheWords)
{
    found({w("a", "A1"), w("b", "B1")});
    // Calls the accept handler directly, as a press would. Once the words are learned the list is
    // empty, so a second press learns nothing.
    overlay.model().onLearn()();
    ASSERT_EQ(host.learned.size(), 1u);
    EXPECT_EQ(host.learned[0], (std::vector<LearnedWord>{w("a", "A1"), w("b", "B1")}));
    EXPECT_TRUE(log.contains("Добавлено в словарь после исправления: 2"));
    EXPECT_EQ(overlay.model().message(), "Запомнено");
    EXPECT_TRUE(overlay.model().learnWords().empty());
    EXPECT_EQ(overlay.calls.back(), "hide(1.5)");
    overlay.model().onLearn()();
    EXPECT_EQ(host.learned.size(), 1u) << "nothing left to learn";
}

TEST_F(LearningTest, HiddenWordsComeBackFirstButDeclinedOnesAfterNewOnes)
{
    // Words hidden by the timeout come back ahead of new ones. Words declined with "Нет" are put
    // after the next new ones.
    found({w("a", "A1")});
    overlay.hide(); // the ten seconds ran out
    found({w("b", "B1")});
    EXPECT_EQ(overlay.model().learnWords(), (std::vector<LearnedWord>{w("a", "A1"), w("b", "B1")}));

    overlay.model().onDismiss()(); // "Нет"
    EXPECT_EQ(overlay.model().phase(), Phase::hidden);
    found({w("c", "C1")});
    EXPECT_EQ(overlay.model().learnWords(), (std::vector<LearnedWord>{w("c", "C1"), w("a", "A1"), w("b", "B1")}));
}

} // namespace
} // namespace orvane
