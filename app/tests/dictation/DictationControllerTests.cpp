/*
 * Tests of the dictation controller's state machine (idle, recording, processing) through the
 * DictationTest fixture, whose fakes record what the controller asks of them: recorder and effects
 * calls, sounds, the pill's model, log lines, host calls and the processing jobs it hands on. Work
 * the controller posts to the main queue only happens on main.runPending(), and timed steps such
 * as the reveal delay and the quieting wait only happen on advance(seconds). Recorded audio is
 * counted in samples at 16000 per second, as the short-clip log line shows (3200 samples are
 * reported as 0.20 s). Most tests end a dictation with cancel or finishProcessing so that the next
 * start begins from idle.
 */
#include <gtest/gtest.h>

#include "app/tests/dictation/DictationTestFixture.h"

namespace orvane::test {
namespace {

// ---- Starting ----

TEST_F(DictationTest, LoneModifierHotkeyRevealsAfter180msThenQuietsAfterTheSound)
{
    startByHotkey();
    EXPECT_EQ(controller->state(), State::recording);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"start"});
    EXPECT_EQ(recorder->startedUID, "mic-1");
    // The microphone boost is asked for at once, before the pill appears; the quieting of the
    // output is a later, second effects call.
    EXPECT_EQ(effects->calls, std::vector<std::string>{"boost(mic-1, 80)"});
    // 0.17 s is still under the 180 ms reveal delay, so neither pill nor sound has appeared; the
    // next 0.02 s brings the total to 0.19 s and crosses it.
    advance(0.17);
    EXPECT_FALSE(overlay.shown());
    EXPECT_TRUE(sounds.empty());
    advance(0.02);
    EXPECT_TRUE(overlay.shown());
    EXPECT_EQ(sounds, std::vector<std::string>{"Tink"});
    // At 0.46 s the reveal is about 0.28 s old, short of the 0.3 s quieting wait after the sound;
    // 0.05 s more brings it to 0.51 s, past the wait.
    advance(0.27);
    EXPECT_EQ(effects->calls.size(), 1u);
    advance(0.05);
    EXPECT_EQ(effects->calls.back(), "quiet(2)");
    EXPECT_TRUE(log.contains(
        "Запись начата · приложение: Editor · режим: " + SettingsQueries::modeOrDefault(host.stored).name));
}

TEST_F(DictationTest, RevealDelayOnlyForALoneModifierHotkeyWithoutMode)
{
    // Each row says whether the hotkey is a lone modifier, whether the start came by hotkey,
    // whether a mode was passed, and whether the pill should show with no delay; only the row with
    // all three delay conditions met waits.
    const struct {
        bool lone;
        bool byHotkey;
        bool withMode;
        bool shownAtOnce;
    } cases[] = {
        {true, true, false, false},
        {false, true, false, true},
        {true, true, true, true},
        {true, false, false, true},
    };
    for (const auto& c : cases) {
        // A lone right Option is the lone-modifier hotkey; F6 serves as the ordinary key.
        host.stored.hotkeys.main = c.lone ? HotkeySpec(ModifierKey::rightOption) : HotkeySpec::f6;
        controller->start(c.withMode ? std::optional<Uuid>(modeAt(0).id) : std::nullopt, c.byHotkey);
        // No time is advanced here, so shown() being true means the pill came up without the
        // reveal delay.
        main.runPending();
        EXPECT_EQ(overlay.shown(), c.shownAtOnce) << c.lone << c.byHotkey << c.withMode;
        // The silent cancel between rows puts the controller back to idle so each row starts
        // fresh.
        controller->cancel(true);
    }
}

TEST_F(DictationTest, CancelWithinTheRevealDelayShowsNothingAndQuietsNothing)
{
    startByHotkey();
    // 0.1 s is inside the 180 ms delay, so the cancel comes before any reveal.
    advance(0.1);
    controller->handle(HotkeyGesture::Action::cancel, std::nullopt);
    advance(1.0);
    EXPECT_FALSE(overlay.shown());
    EXPECT_TRUE(sounds.empty());
    // Only the boost is undone; no quiet call was ever made because the reveal, which the quieting
    // follows, never happened.
    EXPECT_EQ(effects->calls, (std::vector<std::string>{"boost(mic-1, 80)", "restore"}));
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_TRUE(log.contains("Запись отменена"));
}

TEST_F(DictationTest, QuietingFollowsTheRevealByPlaybackAndSounds)
{
    // Only rows where a sound plays and the output is lowered or muted wait 0.3 s after the
    // reveal; without sounds, or with pause or keep, the quiet call comes with the reveal itself.
    const struct {
        bool sounds;
        PlaybackAction action;
        double quietAfter; // seconds after the reveal
    } cases[] = {
        {false, PlaybackAction::lower, 0.0},
        {true, PlaybackAction::lower, 0.3},
        {true, PlaybackAction::mute, 0.3},
        {true, PlaybackAction::pause, 0.0},
        {true, PlaybackAction::keep, 0.0},
    };
    for (const auto& c : cases) {
        host.stored.general.playSounds = c.sounds;
        host.stored.audio.playback = c.action;
        // Cleared per row so that a size of 1 below means only the boost has been asked for so
        // far.
        effects->calls.clear();
        controller->start(std::nullopt, false);
        main.runPending();
        EXPECT_TRUE(overlay.shown());
        if (c.quietAfter > 0) {
            EXPECT_EQ(effects->calls.size(), 1u);
            advance(c.quietAfter);
        }
        // The quiet call carries the playback action's integer value.
        EXPECT_EQ(effects->calls.back(), "quiet(" + std::to_string(int(c.action)) + ")");
        controller->cancel(true);
    }
}

TEST_F(DictationTest, StopBeforeTheQuietingWaitEndsNeverLowersTheOutput)
{
    controller->start(std::nullopt, false);
    main.runPending();
    // A start not by hotkey shows the pill at once, so 0.1 s later the 0.3 s quieting wait is
    // still running.
    advance(0.1);
    // cancel(false) is the non-silent cancel, which plays the Bottle sound.
    controller->cancel(false);
    advance(1);
    // Advancing a full second after the stop shows the pending quieting was dropped, not merely
    // delayed.
    EXPECT_EQ(std::count(effects->calls.begin(), effects->calls.end(), "quiet(2)"), 0);
    EXPECT_EQ(sounds, (std::vector<std::string>{"Tink", "Bottle"}));
}

TEST_F(DictationTest, ModePrecedenceExplicitThenRuleThenActive)
{
    const Mode ruleMode = addMode("По правилу");
    const Mode explicitMode = addMode("Явный");
    host.stored.modes.autoByApp = true;
    AppRule rule;
    rule.bundleID = "org.example.editor";
    rule.modeID = ruleMode.id;
    host.stored.modes.appRules = {rule};
    host.stored.modes.activeID = modeAt(0).id;

    // An explicit mode id wins even though a rule for the focused application also names a mode.
    controller->start(explicitMode.id, false);
    EXPECT_EQ(overlay.model().currentModeID(), explicitMode.id);
    controller->cancel(true);
    // With no explicit id and autoByApp on, the rule whose bundle ID matches the focused
    // application picks the mode.
    controller->start(std::nullopt, false);
    EXPECT_EQ(overlay.model().currentModeID(), ruleMode.id);
    controller->cancel(true);
    host.stored.modes.autoByApp = false;
    // With per-application rules off, the stored active mode is used.
    controller->start(std::nullopt, false);
    EXPECT_EQ(overlay.model().currentModeID(), modeAt(0).id);
    controller->cancel(true);
    // An id that names no mode falls back to the active mode; the rules are not asked.
    host.stored.modes.autoByApp = true;
    controller->start(Uuid::random(), false);
    EXPECT_EQ(overlay.model().currentModeID(), modeAt(0).id);
}

TEST_F(DictationTest, SelectionModeByHotkeyNeverStartsTheMicrophone)
{
    const Mode selection = addMode("Выделение", Mode::Input::selection);
    std::vector<std::string> ran;
    controller->setSelectionRunner([&](const Mode& m, const FocusContext&) { ran.push_back(m.name); });
    // An explicit selection mode started by hotkey goes straight to the selection runner; the
    // controller never leaves idle and never touches the recorder or the effects.
    controller->start(selection.id, true);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_TRUE(effects->calls.empty());
    EXPECT_EQ(ran, std::vector<std::string>{"Выделение"});
    EXPECT_EQ(controller->state(), State::idle);
}

TEST_F(DictationTest, RuleChosenSelectionModeStartsAndAbortsTheMicrophone)
{
    const Mode selection = addMode("Выделение", Mode::Input::selection);
    host.stored.modes.activeID = selection.id;
    int ran = 0;
    controller->setSelectionRunner([&](const Mode&, const FocusContext&) { ++ran; });
    // Here the selection mode is reached through the active id rather than passed in: the recorder
    // is started and boosted, then cancelled and restored, and the runner runs once.
    controller->start(std::nullopt, true);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"start", "cancel"}));
    EXPECT_EQ(effects->calls, (std::vector<std::string>{"boost(mic-1, 80)", "restore"}));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(controller->state(), State::idle);
}

TEST_F(DictationTest, MicrophonePermission)
{
    const std::string text = "Нет доступа к микрофону. Подключи микрофон и выбери его входом в настройках звука.";
    // Both states without access end idle with the same error text and without starting the
    // recorder; only notDetermined makes the controller ask the host for access, exactly once.
    for (const auto mic : {MicrophonePermission::denied, MicrophonePermission::notDetermined}) {
        host.mic = mic;
        // Cleared per round so the request count below belongs to this start alone.
        host.calls.clear();
        controller->start(std::nullopt, true);
        EXPECT_EQ(controller->state(), State::idle);
        EXPECT_TRUE(recorder->calls.empty());
        EXPECT_EQ(overlay.model().message(), text);
        EXPECT_EQ(overlay.model().phase(), Phase::error);
        const bool asked = std::count(host.calls.begin(), host.calls.end(), "requestMicrophone") == 1;
        EXPECT_EQ(asked, mic == MicrophonePermission::notDetermined);
    }
    // A selection mode still runs without the microphone.
    const Mode selection = addMode("Выделение", Mode::Input::selection);
    int ran = 0;
    controller->setSelectionRunner([&](const Mode&, const FocusContext&) { ++ran; });
    host.calls.clear();
    // An explicit selection mode runs without the microphone check, so no access is requested.
    controller->start(selection.id, false);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "requestMicrophone"), 0);
}

TEST_F(DictationTest, PressWhileProcessingIsIgnoredAndPressWhileRecordingStops)
{
    // The first press records; 0.5 s of speech makes the second press a real stop that moves to
    // processing rather than a dropped short clip.
    controller->start(std::nullopt, true);
    recorder->speak(0.5);
    controller->start(std::nullopt, true);
    EXPECT_EQ(controller->state(), State::processing);
    host.calls.clear();
    // A third press during processing is ignored: it is logged, and the only host call is the
    // reset of the hotkey gesture.
    controller->start(std::nullopt, true);
    EXPECT_EQ(controller->state(), State::processing);
    EXPECT_TRUE(log.contains("Нажатие во время обработки прошлой записи — пропущено"));
    EXPECT_EQ(host.calls, std::vector<std::string>{"resetGesture"});
}

TEST_F(DictationTest, StartLogLineNamesAnUnknownApplicationWithAQuestionMark)
{
    // With no application name captured at start, the log line shows "?" in its place.
    atStart.appName.reset();
    controller->start(std::nullopt, false);
    EXPECT_TRUE(
        log.contains("Запись начата · приложение: ? · режим: " + SettingsQueries::modeOrDefault(host.stored).name));
}

TEST_F(DictationTest, RecorderFailureIsDroppedOnceTheDictationEnded)
{
    // The start failure comes back through the main queue, so the state stays recording until
    // runPending delivers it.
    recorder->failStart = OrvaneError::permissionDenied("mic");
    controller->start(std::nullopt, false);
    EXPECT_EQ(controller->state(), State::recording);
    main.runPending();
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(overlay.model().phase(), Phase::error);
    // rfind with position 0 checks that the message begins with this prefix.
    EXPECT_EQ(overlay.model().message().rfind("Не удалось начать запись: ", 0), 0u);
    EXPECT_TRUE(log.contains("Запись не началась: OrvaneError.permissionDenied(mic)"));

    // The failure of a start that was cancelled before the failure came back
    // changes nothing in the dictation that followed.
    controller->start(std::nullopt, false);
    // This start is set to fail but is cancelled before its failure is delivered; the next start
    // succeeds and must still be recording after the queue runs, so the late failure may not end
    // the later dictation.
    controller->cancel(true);
    recorder->failStart.reset();
    controller->start(std::nullopt, false);
    main.runPending();
    EXPECT_EQ(controller->state(), State::recording) << "the second dictation is untouched";
}

// ---- Stopping ----

TEST_F(DictationTest, ShortClipIsDroppedWithPopAndItsBackupDeleted)
{
    controller->start(std::nullopt, false);
    main.runPending();
    std::ofstream(recorder->backupFile) << "wav";
    // 3200 samples at 16000 per second are 0.20 s, under the 300 ms minimum, so the clip is
    // dropped with the Pop sound and no job is made.
    recorder->deliver(std::vector<float>(3200, 0.2f));
    controller->stop();
    EXPECT_EQ(sounds, (std::vector<std::string>{"Tink", "Pop"}));
    EXPECT_TRUE(log.contains("Слишком короткая запись (0.20 с) — пропуск"));
    EXPECT_FALSE(std::filesystem::exists(recorder->backupFile));
    EXPECT_FALSE(overlay.shown());
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_TRUE(jobs.empty());
}

TEST_F(DictationTest, ClipOfExactly300msIsProcessed)
{
    controller->start(std::nullopt, false);
    // 4800 samples are exactly 0.30 s; the minimum is inclusive, so this clip is processed.
    recorder->deliver(std::vector<float>(4800, 0.2f));
    controller->stop();
    EXPECT_EQ(controller->state(), State::processing);
    // The job is handed on through the main queue, so it appears only after runPending.
    main.runPending();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].clip.samples.size(), 4800u);
    // For a new dictation the history record and its audio share one id.
    EXPECT_EQ(jobs[0].recordID, jobs[0].audioID);
    EXPECT_TRUE(jobs[0].insert);
    controller->finishProcessing();
    EXPECT_EQ(controller->state(), State::idle);
    // finishProcessing returns to idle and tells the host once.
    EXPECT_EQ(host.idleTold, 1);
}

TEST_F(DictationTest, PauseThenStopKeepsTheAudioAndOneSecondOfSilence)
{
    controller->start(std::nullopt, false);
    // 0.5 s of speech is 8000 samples at 0.2; stopping while paused appends 16000 zeros, one
    // second, for 24000 in all, with the last spoken sample at index 7999.
    recorder->speak(0.5);
    controller->togglePause();
    EXPECT_TRUE(log.contains("Запись на паузе"));
    controller->stop();
    main.runPending();
    ASSERT_EQ(jobs.size(), 1u);
    const auto& samples = jobs[0].clip.samples;
    ASSERT_EQ(samples.size(), 8000u + 16000u);
    EXPECT_FLOAT_EQ(samples[7999], 0.2f);
    EXPECT_FLOAT_EQ(samples.back(), 0.0f);
}

TEST_F(DictationTest, PauseTwiceResumesAndIdlePauseDoesNothing)
{
    // Pausing while idle reaches no recorder.
    controller->togglePause();
    EXPECT_TRUE(recorder->calls.empty());
    controller->start(std::nullopt, false);
    controller->togglePause();
    controller->togglePause();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"start", "pause", "resume"}));
    EXPECT_TRUE(log.contains("Запись продолжена"));
}

TEST_F(DictationTest, FailedResumeStopsAndProcessesWhatWasRecorded)
{
    controller->start(std::nullopt, false);
    recorder->speak(0.5);
    controller->togglePause();
    // The resume fails, so the controller stops and processes the 0.5 s already recorded instead
    // of ending in an error.
    recorder->failResume = OrvaneError::engineUnavailable("mic");
    controller->togglePause();
    main.runPending();
    EXPECT_EQ(controller->state(), State::processing);
    EXPECT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(log.contains("Не удалось продолжить запись после паузы: OrvaneError.engineUnavailable(mic) — "
                             "обрабатываю записанное"));
}

TEST_F(DictationTest, CancelSoundsOnlyWhenNotSilent)
{
    controller->start(std::nullopt, false);
    // The flag is "silent": cancel(false) sounds and cancel(true) does not; over the three cancels
    // exactly one Bottle is heard.
    controller->cancel(false);
    controller->start(std::nullopt, false);
    controller->cancel(true);
    controller->start(std::nullopt, false);
    controller->handle(HotkeyGesture::Action::cancel, std::nullopt);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Bottle"), 1);
}

TEST_F(DictationTest, EscapeByState)
{
    // While idle the escape key is not taken, so it returns false.
    EXPECT_FALSE(controller->escapePressed());
    controller->start(std::nullopt, false);
    main.runPending();
    // The key is taken at once, but the cancel is posted to the main queue and runs only after the
    // key event.
    EXPECT_TRUE(controller->escapePressed());
    EXPECT_EQ(controller->state(), State::recording) << "the cancel runs after the key event";
    main.runPending();
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(sounds.back(), "Bottle");
    controller->start(std::nullopt, false);
    recorder->speak(0.5);
    controller->stop();
    main.runPending();
    // During processing escape does not cancel through the queue; it requests a stop on the
    // processing stop token.
    EXPECT_FALSE(processingStop.stop_requested());
    EXPECT_TRUE(controller->escapePressed());
    EXPECT_TRUE(processingStop.stop_requested()) << "the processing road is told to give up";
}

TEST_F(DictationTest, StopIfSpokenWaitsForAudio)
{
    controller->start(std::nullopt, true);
    // 4000 samples are 0.25 s, under 300 ms, so stopIfSpoken keeps recording and tells the host
    // the recording now runs without a held press.
    recorder->deliver(std::vector<float>(4000, 0.2f));
    controller->handle(HotkeyGesture::Action::stopIfSpoken, std::nullopt);
    EXPECT_EQ(controller->state(), State::recording);
    EXPECT_EQ(host.calls.back(), "gestureRecordingWithoutPress");
    // 800 more samples bring the clip to 4800, exactly 0.30 s, so the same gesture now stops.
    recorder->deliver(std::vector<float>(800, 0.2f));
    controller->handle(HotkeyGesture::Action::stopIfSpoken, std::nullopt);
    EXPECT_EQ(controller->state(), State::processing);
}

TEST_F(DictationTest, DeviceChangeWhileRecordingAndAfter)
{
    controller->start(std::nullopt, false);
    // true reports a switch to another microphone; recording goes on with a message. false reports
    // the microphone gone, which stops and processes.
    recorder->onDeviceChange(true);
    main.runPending();
    EXPECT_EQ(overlay.model().message(), "Микрофон сменился — запись продолжается");
    recorder->speak(0.5);
    recorder->onDeviceChange(false);
    main.runPending();
    EXPECT_EQ(controller->state(), State::processing);
    EXPECT_TRUE(log.contains("Микрофон пропал во время записи — обрабатываю записанное"));
    // The message is cleared first, so any write by a device change after the dictation would
    // show.
    overlay.model().setMessage("");
    controller->finishProcessing();
    recorder->onDeviceChange(true);
    main.runPending();
    EXPECT_EQ(overlay.model().message(), "");
}

TEST_F(DictationTest, ModeSwitchRules)
{
    const Mode other = addMode("Другой");
    const Mode selection = addMode("Выделение", Mode::Input::selection);
    controller->start(std::nullopt, false);
    const auto first = overlay.model().currentModeID();
    log.clear();
    // Switching to the current mode, to a selection mode or to an unknown id changes nothing and
    // logs nothing.
    controller->switchMode(*first);
    controller->switchMode(selection.id);
    controller->switchMode(Uuid::random());
    EXPECT_EQ(overlay.model().currentModeID(), first);
    EXPECT_TRUE(log.lines().empty());
    controller->switchMode(other.id);
    EXPECT_EQ(overlay.model().currentModeID(), other.id);
    EXPECT_TRUE(log.contains("Режим сменён во время записи: Другой"));
    recorder->speak(0.5);
    controller->stop();
    main.runPending();
    ASSERT_EQ(jobs.size(), 1u);
    // The job carries the mode switched to during recording, not the one the dictation started
    // with.
    EXPECT_EQ(jobs[0].mode.id, other.id);
}

// ---- the pill's buttons, through the callbacks the controller installs ----

TEST_F(DictationTest, ThePillsButtonsDoWhatTheyName)
{
    const Mode other = addMode("Другой");
    OverlayModel& pill = overlay.model();
    // A missing callback fails the test here instead of crashing on the call.
    auto press = [](const OverlayModel::Callback& button) {
        ASSERT_TRUE(button);
        button();
    };

    controller->start(std::nullopt, false);
    recorder->speak(0.5);
    press(pill.onPauseToggle());
    EXPECT_EQ(recorder->calls.back(), "pause");
    press(pill.onPauseToggle());
    EXPECT_EQ(recorder->calls.back(), "resume");
    ASSERT_TRUE(pill.onSelectMode());
    // The mode menu's callback takes the chosen mode id rather than being a plain button.
    pill.onSelectMode()(other.id);
    EXPECT_EQ(pill.currentModeID(), other.id);
    press(pill.onCancel());
    main.runPending();
    EXPECT_EQ(controller->state(), State::idle) << "cancel ends the dictation";
    EXPECT_TRUE(jobs.empty()) << "cancel processes nothing";

    controller->start(std::nullopt, false);
    recorder->speak(0.5);
    press(pill.onConfirm());
    main.runPending();
    EXPECT_EQ(controller->state(), State::processing) << "confirm stops and processes";
    ASSERT_EQ(jobs.size(), 1u);
    controller->finishProcessing();

    const PendingTextController::Item waiting{"не вставленный текст", std::nullopt, "Не удалось вставить", false};
    // Each show puts the waiting item back, since the button pressed after it may consume it.
    controller->pending().show(waiting, false);
    press(pill.onCopy());
    EXPECT_EQ(clipboard->text(), waiting.text) << "copy puts the text on the clipboard";
    EXPECT_TRUE(inserter->calls.empty()) << "copy inserts nothing";
    controller->pending().show(waiting, false);
    press(pill.onInsert());
    ASSERT_EQ(inserter->calls.size(), 1u) << "insert inserts";
    EXPECT_EQ(inserter->calls[0].text, waiting.text);
}

// ---- URL commands through the controller ----

TEST_F(DictationTest, URLToggleStartsAtOnceAndNamesTheSender)
{
    // URL commands are handled only when the settings allow URL control.
    host.stored.general.allowURLControl = true;
    controller->handle(URLCommand::toggle(), std::string("Shortcuts"));
    main.runPending();
    // A URL start is not by hotkey, so the pill shows without the reveal delay.
    EXPECT_TRUE(overlay.shown()) << "no reveal delay";
    EXPECT_EQ(overlay.model().message(), "Запись по ссылке из «Shortcuts»");
    controller->handle(URLCommand::settings(), std::nullopt);
    EXPECT_EQ(host.calls.back(), "open(settings)");
    recorder->speak(0.5);
    // A start for an unknown mode name while recording neither stops the recording nor replaces
    // the recording pill.
    controller->handle(URLCommand::start("Нет такого"), std::nullopt);
    EXPECT_EQ(controller->state(), State::recording);
    EXPECT_EQ(overlay.model().phase(), Phase::recording) << "the pill stays while the microphone records";
    // A toggle while recording stops and moves on to processing.
    controller->handle(URLCommand::toggle(), std::nullopt);
    EXPECT_EQ(controller->state(), State::processing);
}

} // namespace
} // namespace orvane::test
