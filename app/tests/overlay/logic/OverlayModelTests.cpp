/*
 * Exercises OverlayModel through a fixture that owns a model reading a hand-set clock and one
 * observer that logs every notification. Each test writes through the setters or the recording
 * helpers (resetForRecording, pause, resume, pushLevel). It then checks the stored values, which
 * fields announced a didChange, and the willChange/didChange order. Time moves only when a test
 * assigns to now, so timer values such as startedAt and the paused span are exact numbers. clear()
 * empties both logs so that only the writes after it are checked.
 */
#include "app/overlay/logic/OverlayModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orvane::overlay {
namespace {

using Field = OverlayModel::Field;
using Phase = OverlayModel::Phase;

// A model on a hand-moved clock that records every change it announces.
struct ModelFixture : ::testing::Test {
    // now must stay declared above model: members are initialised in declaration order, and the
    // construction test reads 1000 back as startedAt, so the model reads the clock while it is
    // built.
    double now = 1000;
    // The clock lambda captures the fixture, so assigning to now moves the model's time with no
    // other call.
    OverlayModel model{[this] { return now; }};
    std::vector<Field> changed;
    // order keeps every notification, willChange included, in arrival order; changed keeps only
    // the fields of didChange notifications.
    std::vector<OverlayModel::Change> order;

    ModelFixture()
    {
        // The observer is added in the constructor, so every test starts with it in place; its id
        // is not kept because it is never removed.
        model.addObserver([this](Field field, OverlayModel::Change change) {
            order.push_back(change);
            if (change == OverlayModel::Change::didChange)
                changed.push_back(field);
        });
    }
    // Answers whether the field got a didChange since the last clear(); a willChange alone does
    // not count.
    bool told(Field field) const { return std::find(changed.begin(), changed.end(), field) != changed.end(); }
    void clear()
    {
        changed.clear();
        order.clear();
    }
};

TEST_F(ModelFixture, StartsHiddenWithTwelveFlatSlotsAndTheTimeOfConstruction)
{
    EXPECT_EQ(model.phase(), Phase::hidden);
    EXPECT_EQ(model.levels(), std::vector<float>(12, 0.0f));
    EXPECT_EQ(model.startedAt(), 1000);
    EXPECT_EQ(model.previewLines(), 2);
    EXPECT_TRUE(model.textAbove());
    EXPECT_EQ(model.style(), PillStyleID::plain);
    EXPECT_FALSE(model.hoveredButton());
}

TEST_F(ModelFixture, EqualValuesAreStoredSilentlyAndChangesAreToldBeforeAndAfter)
{
    struct Case {
        const char* name;
        std::function<void()> write;
        Field field;
        bool notifies;
    };
    // The cases run in order on one model, so each sees what the earlier ones left: "same phase"
    // runs while the phase is still hidden, and "equal learn words" repeats the value "new learn
    // words" just stored. Callback setters announce every time, even nullptr twice in a row, so
    // callbacks are not compared. An empty focus warning is a new value against none.
    const Case cases[] = {
        {"empty message again", [&] { model.setMessage(""); }, Field::message, false},
        {"false flag again", [&] { model.setCanRetry(false); }, Field::canRetry, false},
        {"equal meter", [&] { model.setLevels(std::vector<float>(12, 0.0f)); }, Field::levels, false},
        {"none focus warning again", [&] { model.setFocusWarning(std::nullopt); }, Field::focusWarning, false},
        {"empty focus warning differs from none", [&] { model.setFocusWarning(""); }, Field::focusWarning, true},
        {"same phase", [&] { model.setPhase(Phase::hidden); }, Field::phase, false},
        {"new phase", [&] { model.setPhase(Phase::done); }, Field::phase, true},
        {"equal mode choices", [&] { model.setModeChoices({}); }, Field::modeChoices, false},
        {"new learn words",
            [&] {
                model.setLearnWords({{"a", "b", false}});
            },
            Field::learnWords, true},
        {"equal learn words",
            [&] {
                model.setLearnWords({{"a", "b", false}});
            },
            Field::learnWords, false},
        {"callback assigned", [&] { model.setOnCancel(nullptr); }, Field::onCancel, true},
        {"same callback again", [&] { model.setOnCancel(nullptr); }, Field::onCancel, true},
        {"mode callback", [&] { model.setOnSelectMode([](const Uuid&) {}); }, Field::onSelectMode, true},
    };
    for (const auto& c : cases) {
        clear();
        c.write();
        EXPECT_EQ(told(c.field), c.notifies) << c.name;
        if (c.notifies) {
            // A write that notifies sends exactly two notifications, willChange first, then
            // didChange.
            ASSERT_EQ(order.size(), 2u) << c.name;
            EXPECT_EQ(order[0], OverlayModel::Change::willChange) << c.name;
            EXPECT_EQ(order[1], OverlayModel::Change::didChange) << c.name;
        } else {
            // A silent write sends no willChange either.
            EXPECT_TRUE(order.empty()) << c.name;
        }
    }
}

// The model is already recording, so resetForRecording must keep the phase without announcing it;
// the clock moved to 2000 just before the reset becomes the new startedAt, not the 1000 of
// construction.
TEST_F(ModelFixture, ResetWhileRecordingLeavesThePhaseButClearsTextsMeterAndTimer)
{
    model.setPhase(Phase::recording);
    model.setMessage("старое");
    model.setLiveFinal("раз");
    model.setPendingText("текст");
    model.setCanInsert(true);
    model.setSilenceWarning(true);
    model.setFocusWarning("фокус");
    model.setPausedAt(900);
    model.pushLevel(0.5f);
    model.setElapsed(7);
    model.setModeName("Чистый");
    model.setShakes(3);
    now = 2000;
    clear();

    model.resetForRecording();

    EXPECT_FALSE(told(Field::phase));
    EXPECT_EQ(model.message(), "");
    EXPECT_EQ(model.liveFinal(), "");
    EXPECT_FALSE(model.pendingText());
    EXPECT_FALSE(model.canInsert());
    EXPECT_FALSE(model.silenceWarning());
    EXPECT_FALSE(model.focusWarning());
    EXPECT_FALSE(model.isPaused());
    EXPECT_EQ(model.levels(), std::vector<float>(12, 0.0f));
    EXPECT_EQ(model.level(), 0);
    EXPECT_EQ(model.startedAt(), 2000);
    EXPECT_EQ(model.elapsed(), 0);
    // What the reset leaves alone.
    EXPECT_EQ(model.modeName(), "Чистый");
    EXPECT_EQ(model.shakes(), 3);
}

// From hidden the same reset also switches to recording and announces the phase.
TEST_F(ModelFixture, ResetFromHiddenEntersRecording)
{
    model.resetForRecording();
    EXPECT_EQ(model.phase(), Phase::recording);
    EXPECT_TRUE(told(Field::phase));
}

TEST_F(ModelFixture, PauseFreezesTheLastTickedTimeAndResumeDropsThePausedSpan)
{
    model.resetForRecording(); // started at 1000
    now = 1010;
    // elapsed is set by hand as a timer tick would set it: 1010 − 1000 = 10.
    model.setElapsed(now - model.startedAt()); // the tick at 10 s
    now = 1010.1;
    for (int i = 0; i < 5; ++i)
        model.pushLevel(0.7f);
    // The clock has moved on to 1010.1, yet pause stores the elapsed of the last tick, and it
    // flattens the meter the five pushes filled.
    model.pause();
    EXPECT_TRUE(model.isPaused());
    EXPECT_EQ(model.elapsedAtPause(), 10); // the tick's value, not 10.1
    EXPECT_EQ(model.levels(), std::vector<float>(12, 0.0f));
    EXPECT_EQ(model.phase(), Phase::recording);

    // After a 30 s pause, resume moves startedAt forward by the paused span, 1000 + 30 = 1030, so
    // the next tick at 1040.25 reads 1040.25 − 1030 = 10.25 and the paused time is not counted.
    now = 1040.1; // a 30 s pause
    model.resume();
    EXPECT_FALSE(model.isPaused());
    now = 1040.25;
    double next = now - model.startedAt();
    EXPECT_NEAR(next, 10.25, 1e-9);
}

// With no pause to end, resume announces nothing and leaves startedAt at the construction time.
TEST_F(ModelFixture, ResumeWithoutPauseChangesNothing)
{
    clear();
    model.resume();
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(model.startedAt(), 1000);
}

TEST_F(ModelFixture, PushLevelScrollsTheMeterAndAlwaysToldAboutTheMeter)
{
    model.setLevel(0.25f);
    clear();
    // level already holds 0.25, so pushLevel stores it silently, while the meter scrolls and is
    // told even for an equal value.
    model.pushLevel(0.25f);
    EXPECT_FALSE(told(Field::level));
    EXPECT_TRUE(told(Field::levels));
    EXPECT_EQ(model.levels().back(), 0.25f);
    EXPECT_EQ(model.levels().size(), 12u);

    // Twelve pushes move every older value out of the twelve slots; the meter then holds them
    // oldest first, 1 to 12.
    for (int i = 1; i <= 12; ++i)
        model.pushLevel(static_cast<float>(i));
    std::vector<float> expected;
    for (int i = 1; i <= 12; ++i)
        expected.push_back(static_cast<float>(i));
    EXPECT_EQ(model.levels(), expected);
}

TEST_F(ModelFixture, LivePreviewJoinsOnlyNonEmptyParts)
{
    struct Case {
        const char* final;
        const char* tentative;
        const char* shown;
    };
    // The parts are joined by one space only when both are non-empty; an empty side adds no space.
    const Case cases[] = {{"", "", ""}, {"", "живой", "живой"}, {"готово", "", "готово"}, {"раз", "два", "раз два"}};
    for (const auto& c : cases) {
        model.setLiveFinal(c.final);
        model.setLiveVolatile(c.tentative);
        EXPECT_EQ(model.livePreview(), c.shown);
    }
}

TEST_F(ModelFixture, CurrentModeTitleFallsBackToTheModeName)
{
    Uuid a = *Uuid::parse("00000000-0000-0000-0000-00000000000A");
    Uuid b = *Uuid::parse("00000000-0000-0000-0000-00000000000B");
    model.setModeName("Имя режима");
    EXPECT_EQ(model.currentModeTitle(), "Имя режима");
    // Two choices share id a; once a is current the title comes from the first of them, as the
    // last check shows.
    model.setModeChoices({{a, "Первый"}, {a, "Второй с тем же id"}});
    EXPECT_EQ(model.currentModeTitle(), "Имя режима"); // no current id
    model.setCurrentModeID(b);
    EXPECT_EQ(model.currentModeTitle(), "Имя режима"); // matches no choice
    model.setCurrentModeID(a);
    EXPECT_EQ(model.currentModeTitle(), "Первый");
}

TEST_F(ModelFixture, RemovedObserverHearsNothing)
{
    int calls = 0;
    auto id = model.addObserver([&](Field, OverlayModel::Change) { ++calls; });
    model.setShakes(1);
    model.removeObserver(id);
    model.setShakes(2);
    // Both calls come from setShakes(1), one willChange and one didChange; setShakes(2) after the
    // removal adds none.
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace orvane::overlay
