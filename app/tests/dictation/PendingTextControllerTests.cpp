/*
 * Exercises PendingTextController against fakes: an overlay standing in for the pill, an inserter
 * that holds each insertion until the test completes it, a fake clipboard and a ManualScheduler
 * whose virtual time only moves when a test calls advance. The fixture builds the controller from
 * a host whose callbacks hand out the current settings and record every marked record and played
 * sound. Each test drives show, insert, copy, dismiss, suspend or bringBackLater, then checks the
 * overlay model, the waiting list and those records. Delayed hides and bring-backs become visible
 * only once advance moves time past them, which is how the tests pin their timing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/dictation/PendingTextController.h"
#include "platform/fake/FakeClipboard.h"

namespace orvane {
namespace {

using Item = PendingTextController::Item;
using Phase = OverlayModel::Phase;
using testing::ElementsAre;
using testing::IsEmpty;

// The pill: phases applied at once, a delayed hide on the scheduler that the
// next update cancels.
class FakeOverlay final : public OverlayPresenting {
public:
    // Keeps the scheduler by reference; the fixture declares main before overlay, so the scheduler
    // already exists when this runs.
    explicit FakeOverlay(ManualScheduler& main)
        : main_(main)
    {
    }
    OverlayModel& model() override { return model_; }
    // Cancels any delayed hide first, so a timer set before this update can never blank the new
    // phase later.
    void update(Phase phase) override
    {
        cancelHide();
        model_.setPhase(phase);
    }
    void hide() override
    {
        cancelHide();
        // Counts only immediate hides; delayed ones are logged in delayedHides instead, so tests
        // can tell the two apart.
        ++hides;
        model_.setPhase(Phase::hidden);
    }
    void hide(double afterSeconds) override
    {
        cancelHide();
        delayedHides.push_back(afterSeconds);
        // The timer clears its own id before hiding, so a later cancelHide finds nothing left to
        // cancel.
        timer_ = main_.after(afterSeconds, [this] {
            timer_.reset();
            model_.setPhase(Phase::hidden);
        });
    }
    // Anchoring has no visible effect in this fake.
    void setAnchor(const std::optional<FocusContext>&, OverlayAnchor) override { }

    int hides = 0;
    std::vector<double> delayedHides;

private:
    // Called first by every update and hide, so at most one delayed hide is ever scheduled at a
    // time.
    void cancelHide()
    {
        if (timer_)
            main_.cancel(*timer_);
        timer_.reset();
    }
    ManualScheduler& main_;
    // The model's clock always reads zero; time in these tests lives only in the scheduler.
    OverlayModel model_{[] { return 0.0; }};
    std::optional<Scheduler::TimerId> timer_;
};

// Keeps each insertion until the test ends it.
class FakeInserter final : public TextInserting {
public:
    // One recorded insert request together with its completion, kept so the test can complete
    // calls later and in any order.
    struct Call {
        std::string text;
        std::optional<FocusContext> context;
        InsertionOptions options;
        bool verifyFocus = true;
        Done done;
    };
    void insert(std::string text, const std::optional<FocusContext>& context, const InsertionOptions& options,
        bool verifyFocus, Done done) override
    {
        calls.push_back({std::move(text), context, options, verifyFocus, std::move(done)});
    }
    // Runs the stored completion synchronously inside the test; at() throws if the index names a
    // call that was never made.
    void finish(std::size_t index, InsertionOutcome outcome) { calls.at(index).done(std::move(outcome)); }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& c : calls)
            out.push_back(c.text);
        return out;
    }
    std::vector<Call> calls;
};

// An element that only exists; the controller never reads it.
class Element final : public AccessibleElement {
public:
    // Two Elements count as the same only when they are the very same object.
    bool isSame(const AccessibleElement& other) const override { return this == &other; }
    ElementRef focusedElement() override { return nullptr; }
    ElementRef focusedWindow() override { return nullptr; }
    ElementRef parent() override { return nullptr; }
    std::optional<std::string> role() override { return "push button"; }
    std::optional<bool> isEditable() override { return false; }
    bool acceptsTextEdits() override { return false; }
    std::optional<std::string> documentURL() override { return std::nullopt; }
    std::optional<ScreenRect> frame() override { return std::nullopt; }
    std::optional<std::string> text() override { return std::nullopt; }
    std::optional<std::int64_t> caretOffset() override { return std::nullopt; }
    std::optional<TextSpan> selection() override { return std::nullopt; }
    std::optional<std::string> selectedText() override { return std::nullopt; }
    std::optional<ScreenRect> bounds(TextSpan) override { return std::nullopt; }
    bool insertAtCaret(const std::string&) override { return false; }
};

// One call to the host's mark callback: the record id plus the app name and bundle id it was
// inserted into; the defaulted == lets ElementsAre compare calls.
struct Marked {
    Uuid id;
    std::optional<std::string> appName;
    std::optional<std::string> bundleID;
    friend bool operator==(const Marked&, const Marked&) = default;
};

struct PendingTextTest : testing::Test {
    // Focus starts as a text field in a named app with an application element, so insert goes
    // ahead without a warning unless a test changes focusNow.
    PendingTextTest()
    {
        focusNow.appName = "Заметки";
        focusNow.bundleID = "org.example.notes";
        focusNow.appElement = std::make_shared<Element>();
        focusNow.isTextInput = true;
        pending.isIdle = [this] { return idle; };
        pending.onInserted = [this](const std::string& text) { inserted.push_back(text); };
    }

    PendingTextController::Host host()
    {
        // The three callbacks, in order: read settings, mark a record, play a sound.
        return {
            [this] { return settings; },
            [this](const Uuid& id, const std::optional<std::string>& app, const std::optional<std::string>& bundle) {
                marked.push_back({id, app, bundle});
            },
            [this](std::string_view name, float volume) {
                // Stores a sound as name@volume with the volume cut to four characters, e.g. 0.35f
                // becomes "0.350000" and then "0.35".
                sounds.push_back(std::string(name) + "@" + std::to_string(volume).substr(0, 4));
            },
        };
    }

    OverlayModel& model() { return overlay.model(); }
    std::vector<std::string> waitingTexts() const
    {
        std::vector<std::string> out;
        for (const auto& item : pending.waiting())
            out.push_back(item.text);
        return out;
    }

    ManualScheduler main;
    FakeOverlay overlay{main};
    FakeInserter inserter;
    FakeClipboard clipboard;
    FocusContext focusNow;
    AppSettings settings;
    bool idle = true;
    std::vector<std::string> inserted;
    std::vector<Marked> marked;
    std::vector<std::string> sounds;
    // Declared after every member it uses; the focus callback reads focusNow at each call, so a
    // test's later change to focusNow applies to the next insert.
    PendingTextController pending{host(), overlay, inserter, clipboard, [this] { return focusNow; }, main};

    // a carries a record id while b and c have none; only c sets the last flag, which the first
    // test shows selects the error phase instead of notice.
    const Uuid recordA = Uuid::random();
    const Item a{"текст А", recordA, "Фокус ушёл — текст не вставлен", false};
    const Item b{"текст Б", std::nullopt, "Файл «b.wav» распознан", false};
    const Item c{"текст В", std::nullopt, "Вставка не удалась", true};
};

TEST_F(PendingTextTest, ShowRendersTheCardAndAlertsOnlyWhenSoundsAreOn)
{
    // Set beforehand to show that show itself clears canRetry.
    model().setCanRetry(true);
    pending.show(a, true);
    EXPECT_EQ(model().phase(), Phase::notice);
    EXPECT_EQ(model().message(), a.message);
    EXPECT_EQ(model().pendingText(), a.text);
    EXPECT_TRUE(model().canInsert());
    EXPECT_FALSE(model().canRetry());
    EXPECT_THAT(sounds, ElementsAre("Basso@0.35"));

    pending.show(c, false);
    EXPECT_EQ(model().phase(), Phase::error);
    settings.general.playSounds = false;
    pending.show(b, true);
    // With playSounds off, even an alerting show adds no sound.
    EXPECT_THAT(sounds, ElementsAre("Basso@0.35"));
}

TEST_F(PendingTextTest, ShowingTheSameItemAgainQueuesNothingAndClearsTheInsistence)
{
    focusNow.isTextInput = false;
    pending.show(a, true);
    pending.insert(); // warns
    // Showing the current item again neither queues it nor repeats the warning; it plays its sound
    // again and resets the warned state.
    pending.show(a, true);
    EXPECT_THAT(pending.waiting(), IsEmpty());
    EXPECT_EQ(model().message(), a.message);
    EXPECT_THAT(sounds, ElementsAre("Basso@0.35", "Basso@0.35"));
    pending.insert(); // warns again: the insistence was cleared
    EXPECT_THAT(inserter.calls, IsEmpty());
    // Two shakes: one for each warning, because the re-show reset the state the first warning had
    // set.
    EXPECT_EQ(model().shakes(), 2);
}

TEST_F(PendingTextTest, ItemsPushedAsideComeBackLastFirstWithThePrefixOnce)
{
    pending.show(a, false);
    pending.show(b, false);
    pending.show(c, false);
    // Each new show pushes the current item onto waiting, so after a, b, c the waiting list is a,
    // b and c is current.
    EXPECT_THAT(waitingTexts(), ElementsAre(a.text, b.text));
    EXPECT_EQ(pending.current(), c);

    pending.dismiss();
    EXPECT_EQ(model().phase(), Phase::hidden);
    // Dismiss hides at once and brings the next item back after 0.2 s: at 0.19 s nothing is
    // current, after 0.01 s more b is.
    main.advance(0.19);
    EXPECT_FALSE(pending.current());
    main.advance(0.01);
    EXPECT_EQ(pending.current(), b); // the item keeps its own message
    EXPECT_EQ(model().message(), "Ещё не вставлено: " + b.message);
    EXPECT_EQ(model().pendingText(), b.text);

    // Pushed aside and brought back again: still one prefix.
    pending.suspend();
    overlay.hide();
    main.advance(1);
    EXPECT_EQ(pending.current(), b);
    EXPECT_EQ(model().message(), "Ещё не вставлено: " + b.message);

    pending.dismiss();
    main.advance(0.2);
    EXPECT_EQ(pending.current(), a);
    EXPECT_THAT(pending.waiting(), IsEmpty());
    // Every show here passed false, and bring-backs play nothing either, so the list stays empty.
    EXPECT_THAT(sounds, IsEmpty()); // a bring-back is silent
}

TEST_F(PendingTextTest, DismissWithNothingWaitingOnlyHides)
{
    pending.show(a, false);
    pending.dismiss();
    EXPECT_EQ(overlay.hides, 1);
    // Nothing is waiting, so no bring-back timer is scheduled.
    EXPECT_EQ(main.pendingCount(), 0u);
    EXPECT_FALSE(pending.current());
}

TEST_F(PendingTextTest, InsertOutsideATextFieldWarnsOnceThenInsertsOnTheSecondPress)
{
    focusNow.isTextInput = false;
    pending.show(a, false);
    pending.insert();
    EXPECT_EQ(model().message(), "Курсор не в поле ввода — поставь его туда и нажми «Вставить» ещё раз");
    EXPECT_EQ(model().shakes(), 1);
    EXPECT_TRUE(model().canInsert());
    EXPECT_THAT(inserter.calls, IsEmpty());

    // The second press inserts without focus verification, using the options TextInserter derives
    // from the settings and the focused bundle id.
    pending.insert();
    ASSERT_EQ(inserter.calls.size(), 1u);
    EXPECT_EQ(inserter.calls[0].text, a.text);
    EXPECT_FALSE(inserter.calls[0].verifyFocus);
    EXPECT_EQ(inserter.calls[0].context, focusNow);
    EXPECT_EQ(inserter.calls[0].options, TextInserter::options(settings, focusNow.bundleID, nullptr));

    // A failed outcome leaves a current; showing b afterwards restarts the warning, so the press
    // warns and shakes a second time.
    inserter.finish(0, InsertionOutcome::failed("x")); // the item stays current
    pending.show(b, false);
    pending.insert();
    EXPECT_EQ(model().shakes(), 2); // a new item starts with the warning again
}

TEST_F(PendingTextTest, InsertWithoutAnApplicationElementGoesStraightToTheInserter)
{
    // An empty FocusContext has no application element, so insert skips the text-field warning
    // entirely.
    focusNow = FocusContext{};
    pending.show(a, false);
    pending.insert();
    ASSERT_EQ(inserter.calls.size(), 1u);
    inserter.finish(0, InsertionOutcome::copied("Вставка не подтвердилась — текст скопирован"));
    EXPECT_EQ(model().message(), "Вставка не подтвердилась — текст скопирован");
    EXPECT_EQ(pending.current(), a);
    EXPECT_EQ(model().pendingText(), a.text);
    // A copied outcome is no success: its message is shown, the item stays, and nothing is marked
    // or reported as inserted.
    EXPECT_THAT(marked, IsEmpty());
    EXPECT_THAT(inserted, IsEmpty());
}

TEST_F(PendingTextTest, SuccessfulInsertionMarksTheRecordRemovesEqualCopiesAndBringsTheNextBack)
{
    pending.show(a, false);
    pending.show(b, false);
    pending.show(a, false);
    pending.show(c, false);
    pending.show(a, false);
    // Five shows leave a, b, a, c waiting with a current.
    EXPECT_THAT(waitingTexts(), ElementsAre(a.text, b.text, a.text, c.text));

    pending.insert();
    inserter.finish(0, InsertionOutcome::inserted());
    // Success drops every waiting copy equal to the inserted item, leaving b, c, and marks recordA
    // once with the focused app.
    EXPECT_THAT(waitingTexts(), ElementsAre(b.text, c.text));
    EXPECT_FALSE(pending.current());
    EXPECT_THAT(inserted, ElementsAre(a.text));
    EXPECT_THAT(marked, ElementsAre(Marked{recordA, focusNow.appName, focusNow.bundleID}));
    EXPECT_EQ(model().phase(), Phase::hidden);
    EXPECT_FALSE(model().pendingText());
    EXPECT_FALSE(model().canInsert());

    main.advance(0.5);
    // The most recently pushed item, c, is the one that comes back.
    EXPECT_EQ(pending.current(), c);
}

TEST_F(PendingTextTest, InsertionEndingDuringANewRecordingLeavesThePillToTheRecording)
{
    pending.show(a, false);
    pending.insert();
    // A new dictation starts while the insertion runs.
    idle = false;
    // The controller is not idle and a recording owns the pill while the insertion is still
    // running.
    pending.suspend();
    overlay.update(Phase::recording);
    EXPECT_THAT(waitingTexts(), ElementsAre(a.text));

    inserter.finish(0, InsertionOutcome::inserted());
    EXPECT_THAT(pending.waiting(), IsEmpty());
    EXPECT_THAT(inserted, ElementsAre(a.text));
    EXPECT_EQ(marked.size(), 1u);
    // The late success still marks and reports the text, but leaves the recording's phase alone
    // and hides nothing.
    EXPECT_EQ(model().phase(), Phase::recording);
    EXPECT_EQ(overlay.hides, 0);
    main.advance(5);
    // While the controller is not idle, no bring-back happens even after 5 s.
    EXPECT_FALSE(pending.current());
}

TEST_F(PendingTextTest, OutcomeOfAnItemNoLongerShownIsNotShown)
{
    pending.show(a, false);
    pending.insert();
    pending.show(b, false);
    // The outcome belongs to a, which b replaced, so the card keeps b's message.
    inserter.finish(0, InsertionOutcome::focusMoved("Фокус ушёл"));
    EXPECT_EQ(model().message(), b.message);
    EXPECT_EQ(pending.current(), b);
}

TEST_F(PendingTextTest, CopyReplacesTheClipboardAndHidesASecondLater)
{
    // Puts an earlier text on the clipboard so the test can check that copy replaces it rather
    // than adding to it.
    clipboard.copyElsewhere("прежнее");
    pending.show(a, false);
    pending.copy();
    EXPECT_EQ(clipboard.text(), a.text);
    EXPECT_EQ(clipboard.contents.formats.size(), 1u);
    EXPECT_FALSE(clipboard.transient);
    EXPECT_EQ(model().message(), "Скопировано");
    EXPECT_FALSE(model().pendingText());
    EXPECT_FALSE(model().canInsert());
    EXPECT_EQ(model().phase(), Phase::notice);
    // Copy leaves a notice with no pending text and asks for a single hide delayed by 1 s.
    EXPECT_THAT(overlay.delayedHides, ElementsAre(1.0));
    EXPECT_FALSE(pending.current());
    main.advance(1.0);
    EXPECT_EQ(model().phase(), Phase::hidden);
}

TEST_F(PendingTextTest, AfterACopyTheWaitingItemComesBackOnceThePillHasHidden)
{
    pending.show(a, false);
    pending.show(b, false);
    pending.copy();
    // The pill hides at 1 s; the waiting item returns 0.5 s after that.
    main.advance(1.0);
    EXPECT_FALSE(pending.current());
    main.advance(0.5);
    EXPECT_EQ(pending.current(), a);
    EXPECT_EQ(model().message(), "Ещё не вставлено: " + a.message);
}

TEST_F(PendingTextTest, BringBackWaitsWhileThePillShowsSomethingElseOrTheControllerIsBusy)
{
    pending.show(a, false);
    pending.suspend();
    // Another phase holds the pill, so the bring-back due at 0.5 s is skipped and a stays waiting.
    overlay.update(Phase::done); // a finished dictation's message
    pending.bringBackLater(0.5);
    main.advance(0.5);
    EXPECT_FALSE(pending.current());
    EXPECT_THAT(waitingTexts(), ElementsAre(a.text));

    idle = false;
    // The pill is hidden now, but a non-idle controller still brings nothing back.
    overlay.hide();
    main.advance(1);
    EXPECT_FALSE(pending.current());

    idle = true;
    // Once idle again, the bring-back has to be requested again before a returns.
    pending.bringBackLater(0.5);
    main.advance(0.5);
    EXPECT_EQ(pending.current(), a);
}

TEST_F(PendingTextTest, SuspendWithNothingShownChangesNothing)
{
    pending.suspend();
    EXPECT_FALSE(pending.current());
    EXPECT_THAT(pending.waiting(), IsEmpty());
    EXPECT_EQ(model().phase(), Phase::hidden);
}

TEST_F(PendingTextTest, InsertPressedTwiceWhileTheInsertionRunsInsertsOnce)
{
    pending.show(a, false);
    pending.insert();
    // The second press falls while the first insertion runs and adds no call.
    pending.insert();
    EXPECT_EQ(inserter.calls.size(), 1u);

    inserter.finish(0, InsertionOutcome::inserted());
    pending.insert(); // nothing is current any more
    EXPECT_EQ(inserter.calls.size(), 1u);
    EXPECT_THAT(inserted, ElementsAre(a.text));
}

TEST_F(PendingTextTest, InsertCanBeRetriedAfterAnInsertionThatDidNotSucceed)
{
    pending.show(a, false);
    pending.insert();
    // After an outcome other than success, the same item can be inserted again.
    inserter.finish(0, InsertionOutcome::notInTextField("Курсор не в поле ввода"));
    pending.insert();
    EXPECT_THAT(inserter.texts(), ElementsAre(a.text, a.text));
}

TEST_F(PendingTextTest, ANoticeShownOverTheCardParksTheItemAndItComesBackAfterwards)
{
    pending.show(a, false);
    // The controller shows an error of its own over the card.
    model().setMessage("Режим не найден");
    model().setPendingText(std::nullopt);
    model().setCanInsert(false);
    overlay.update(Phase::error);
    overlay.hide(5.0);
    EXPECT_FALSE(pending.current());
    EXPECT_THAT(waitingTexts(), ElementsAre(a.text));

    // The external notice hides at 5 s; a returns 0.5 s after that with the prefix.
    main.advance(5.0);
    EXPECT_EQ(model().phase(), Phase::hidden);
    EXPECT_FALSE(pending.current());
    main.advance(0.5);
    EXPECT_EQ(pending.current(), a);
    EXPECT_EQ(model().message(), "Ещё не вставлено: " + a.message);
}

TEST_F(PendingTextTest, APhaseChangeOverTheCardParksTheItemToo)
{
    pending.show(a, false);
    // A phase change alone, without a message, parks the item too.
    overlay.update(Phase::transcribing);
    EXPECT_FALSE(pending.current());
    EXPECT_THAT(waitingTexts(), ElementsAre(a.text));
}

TEST_F(PendingTextTest, ItsOwnCardChangesNeverParkTheItem)
{
    focusNow.isTextInput = false;
    pending.show(a, false);
    // A phase switch, a warning, a shake and a copied outcome all come from the controller itself,
    // so c stays current and only a waits.
    pending.show(c, false); // notice to error phase
    pending.insert();       // message and shake
    pending.insert();
    inserter.finish(0, InsertionOutcome::copied("скопирован"));
    EXPECT_EQ(pending.current(), c);
    EXPECT_THAT(waitingTexts(), ElementsAre(a.text));
}

TEST_F(PendingTextTest, NothingRunsAfterTheControllerIsGone)
{
    auto owned = std::make_unique<PendingTextController>(
        host(), overlay, inserter, clipboard, [this] { return focusNow; }, main);
    owned->show(a, false);
    owned->show(b, false);
    owned->insert();
    owned->dismiss();
    // Destroys the controller while an insertion and a bring-back are pending; the completion,
    // timer and overlay update that follow must have no effect.
    owned.reset();
    inserter.finish(0, InsertionOutcome::inserted());
    main.advance(1);
    overlay.update(Phase::notice);
    EXPECT_THAT(inserted, IsEmpty());
}

} // namespace
} // namespace orvane
