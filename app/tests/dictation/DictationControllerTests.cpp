#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/tests/dictation/DictationFakes.h"
#include "app/tests/dictation/RoadFixture.h"
#include "app/tests/dictation/LogCapture.h"
#include "core/queries/SettingsQueries.h"
#include "core/tests/support/TempFolder.h"

namespace orvane {
namespace {

using test::FakeEffects;
using test::FakeHost;
using test::FakeOverlay;
using test::FakeRecorder;
using Phase = OverlayModel::Phase;
using State = DictationState;

FocusContext editorField()
{
    FocusContext c;
    c.pid = 100;
    c.appName = "Editor";
    c.bundleID = "org.example.editor";
    c.isTextInput = true;
    return c;
}

class DictationTest : public ::testing::Test {
protected:
    DictationTest()
    {
        host.folder = folder.path();
        host.stored.general.playSounds = true;
        host.stored.audio.playback = PlaybackAction::lower;
        host.stored.audio.boostMic = true;
        host.stored.audio.boostTarget = 0.8;
        host.stored.modes.autoByApp = false;
        host.stored.hotkeys.main = HotkeySpec(ModifierKey::rightOption);
        focusNow = editorField();
        DictationDeps deps;
        deps.recorder = recorder;
        deps.effects = effects;
        deps.focus = [this] {
            ++focusCaptures;
            return atStart;
        };
        deps.focusNow = [this] {
            main.manualClock().advance(focusCheckCost);
            return focusNow;
        };
        deps.playSound = [this](std::string_view name, float volume) {
            EXPECT_FLOAT_EQ(volume, 0.35f);
            sounds.emplace_back(name);
        };
        deps.audioQueue = std::make_shared<InlineAudioQueue>();
        deps.inserter = std::make_shared<test::FakeInserter>(main);
        deps.clipboard = std::make_shared<FakeClipboard>();
        controller = std::make_unique<DictationController>(host, overlay, std::move(deps), main);
        controller->setProcessor([this](Job job, std::stop_token stop) {
            jobs.push_back(std::move(job));
            processingStop = stop;
        });
    }

    const Mode& modeAt(std::size_t i) const { return host.stored.modes.list.at(i); }
    Mode& addMode(std::string name, std::optional<Mode::Input> input = std::nullopt)
    {
        Mode mode(Uuid::random(), std::move(name), Mode::Kind::raw, "", false);
        mode.input = input;
        host.stored.modes.list.push_back(mode);
        return host.stored.modes.list.back();
    }
    void startByHotkey(std::optional<Uuid> mode = std::nullopt)
    {
        controller->handle(HotkeyGesture::Action::start, mode);
    }
    void advance(double seconds) { main.advance(seconds); }

    test::TempFolder folder;
    test::LogCapture log;
    ManualScheduler main;
    FakeHost host;
    FakeOverlay overlay{main.clock()};
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::shared_ptr<FakeEffects> effects = std::make_shared<FakeEffects>();
    FocusContext atStart = editorField();
    FocusContext focusNow;
    double focusCheckCost = 0;
    int focusCaptures = 0;
    std::vector<std::string> sounds;
    std::vector<Job> jobs;
    std::stop_token processingStop;
    std::unique_ptr<DictationController> controller;
};

// ---- Starting ----

TEST_F(DictationTest, LoneModifierHotkeyRevealsAfter180msThenQuietsAfterTheSound)
{
    startByHotkey();
    EXPECT_EQ(controller->state(), State::recording);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"start"});
    EXPECT_EQ(recorder->startedUID, "mic-1");
    EXPECT_EQ(effects->calls, std::vector<std::string>{"boost(mic-1, 80)"});
    advance(0.17);
    EXPECT_FALSE(overlay.shown());
    EXPECT_TRUE(sounds.empty());
    advance(0.02);
    EXPECT_TRUE(overlay.shown());
    EXPECT_EQ(sounds, std::vector<std::string>{"Tink"});
    advance(0.27);
    EXPECT_EQ(effects->calls.size(), 1u);
    advance(0.05);
    EXPECT_EQ(effects->calls.back(), "quiet(2)");
    EXPECT_TRUE(log.contains(
        "Запись начата · приложение: Editor · режим: " + SettingsQueries::modeOrDefault(host.stored).name));
}

TEST_F(DictationTest, RevealDelayOnlyForALoneModifierHotkeyWithoutMode)
{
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
        host.stored.hotkeys.main = c.lone ? HotkeySpec(ModifierKey::rightOption) : HotkeySpec::f6;
        controller->start(c.withMode ? std::optional<Uuid>(modeAt(0).id) : std::nullopt, c.byHotkey);
        main.runPending();
        EXPECT_EQ(overlay.shown(), c.shownAtOnce) << c.lone << c.byHotkey << c.withMode;
        controller->cancel(true);
    }
}

TEST_F(DictationTest, CancelWithinTheRevealDelayShowsNothingAndQuietsNothing)
{
    startByHotkey();
    advance(0.1);
    controller->handle(HotkeyGesture::Action::cancel, std::nullopt);
    advance(1.0);
    EXPECT_FALSE(overlay.shown());
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(effects->calls, (std::vector<std::string>{"boost(mic-1, 80)", "restore"}));
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_TRUE(log.contains("Запись отменена"));
}

TEST_F(DictationTest, QuietingFollowsTheRevealByPlaybackAndSounds)
{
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
        effects->calls.clear();
        controller->start(std::nullopt, false);
        main.runPending();
        EXPECT_TRUE(overlay.shown());
        if (c.quietAfter > 0) {
            EXPECT_EQ(effects->calls.size(), 1u);
            advance(c.quietAfter);
        }
        EXPECT_EQ(effects->calls.back(), "quiet(" + std::to_string(int(c.action)) + ")");
        controller->cancel(true);
    }
}

TEST_F(DictationTest, StopBeforeTheQuietingWaitEndsNeverLowersTheOutput)
{
    controller->start(std::nullopt, false);
    main.runPending();
    advance(0.1);
    controller->cancel(false);
    advance(1);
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

    controller->start(explicitMode.id, false);
    EXPECT_EQ(overlay.model().currentModeID(), explicitMode.id);
    controller->cancel(true);
    controller->start(std::nullopt, false);
    EXPECT_EQ(overlay.model().currentModeID(), ruleMode.id);
    controller->cancel(true);
    host.stored.modes.autoByApp = false;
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
    controller->start(std::nullopt, true);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"start", "cancel"}));
    EXPECT_EQ(effects->calls, (std::vector<std::string>{"boost(mic-1, 80)", "restore"}));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(controller->state(), State::idle);
}

TEST_F(DictationTest, MicrophonePermission)
{
    const std::string text = "Нет доступа к микрофону. Разреши в Системных настройках → Конфиденциальность → Микрофон.";
    for (const auto mic : {MicrophonePermission::denied, MicrophonePermission::notDetermined}) {
        host.mic = mic;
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
    controller->start(selection.id, false);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "requestMicrophone"), 0);
}

TEST_F(DictationTest, PressWhileProcessingIsIgnoredAndPressWhileRecordingStops)
{
    controller->start(std::nullopt, true);
    recorder->speak(0.5);
    controller->start(std::nullopt, true);
    EXPECT_EQ(controller->state(), State::processing);
    host.calls.clear();
    controller->start(std::nullopt, true);
    EXPECT_EQ(controller->state(), State::processing);
    EXPECT_TRUE(log.contains("Нажатие во время обработки прошлой записи — пропущено"));
    EXPECT_EQ(host.calls, std::vector<std::string>{"resetGesture"});
}

TEST_F(DictationTest, StartLogLineNamesAnUnknownApplicationWithAQuestionMark)
{
    atStart.appName.reset();
    controller->start(std::nullopt, false);
    EXPECT_TRUE(
        log.contains("Запись начата · приложение: ? · режим: " + SettingsQueries::modeOrDefault(host.stored).name));
}

TEST_F(DictationTest, RecorderFailureIsDroppedOnceTheDictationEnded)
{
    recorder->failStart = OrvaneError::permissionDenied("mic");
    controller->start(std::nullopt, false);
    EXPECT_EQ(controller->state(), State::recording);
    main.runPending();
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(overlay.model().phase(), Phase::error);
    EXPECT_EQ(overlay.model().message().rfind("Не удалось начать запись: ", 0), 0u);
    EXPECT_TRUE(log.contains("Запись не началась: OrvaneError.permissionDenied(mic)"));

    // The failure of a start that was cancelled before the failure came back
    // changes nothing in the dictation that followed.
    controller->start(std::nullopt, false);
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
    recorder->deliver(std::vector<float>(4800, 0.2f));
    controller->stop();
    EXPECT_EQ(controller->state(), State::processing);
    main.runPending();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].clip.samples.size(), 4800u);
    EXPECT_EQ(jobs[0].recordID, jobs[0].audioID);
    EXPECT_TRUE(jobs[0].insert);
    controller->finishProcessing();
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(host.idleTold, 1);
}

TEST_F(DictationTest, PauseThenStopKeepsTheAudioAndOneSecondOfSilence)
{
    controller->start(std::nullopt, false);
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
    controller->cancel(false);
    controller->start(std::nullopt, false);
    controller->cancel(true);
    controller->start(std::nullopt, false);
    controller->handle(HotkeyGesture::Action::cancel, std::nullopt);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Bottle"), 1);
}

TEST_F(DictationTest, EscapeByState)
{
    EXPECT_FALSE(controller->escapePressed());
    controller->start(std::nullopt, false);
    main.runPending();
    EXPECT_TRUE(controller->escapePressed());
    EXPECT_EQ(controller->state(), State::recording) << "the cancel runs after the key event";
    main.runPending();
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(sounds.back(), "Bottle");
    controller->start(std::nullopt, false);
    recorder->speak(0.5);
    controller->stop();
    main.runPending();
    EXPECT_FALSE(processingStop.stop_requested());
    EXPECT_TRUE(controller->escapePressed());
    EXPECT_TRUE(processingStop.stop_requested()) << "the processing road is told to give up";
}

TEST_F(DictationTest, StopIfSpokenWaitsForAudio)
{
    controller->start(std::nullopt, true);
    recorder->deliver(std::vector<float>(4000, 0.2f));
    controller->handle(HotkeyGesture::Action::stopIfSpoken, std::nullopt);
    EXPECT_EQ(controller->state(), State::recording);
    EXPECT_EQ(host.calls.back(), "gestureRecordingWithoutPress");
    recorder->deliver(std::vector<float>(800, 0.2f));
    controller->handle(HotkeyGesture::Action::stopIfSpoken, std::nullopt);
    EXPECT_EQ(controller->state(), State::processing);
}

TEST_F(DictationTest, DeviceChangeWhileRecordingAndAfter)
{
    controller->start(std::nullopt, false);
    recorder->onDeviceChange(true);
    main.runPending();
    EXPECT_EQ(overlay.model().message(), "Микрофон сменился — запись продолжается");
    recorder->speak(0.5);
    recorder->onDeviceChange(false);
    main.runPending();
    EXPECT_EQ(controller->state(), State::processing);
    EXPECT_TRUE(log.contains("Микрофон пропал во время записи — обрабатываю записанное"));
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
    EXPECT_EQ(jobs[0].mode.id, other.id);
}

// ---- Watchdogs ----

TEST_F(DictationTest, SilenceWarningOnceAndClearedByALoudLevel)
{
    controller->start(std::nullopt, false);
    for (int i = 0; i < 25; ++i) {
        advance(0.1);
        recorder->deliver(std::vector<float>(1600, 0.0f));
        main.runPending();
    }
    EXPECT_TRUE(overlay.model().silenceWarning());
    recorder->deliver(std::vector<float>(1600, 0.5f));
    main.runPending();
    EXPECT_FALSE(overlay.model().silenceWarning());
    for (int i = 0; i < 10; ++i) {
        advance(0.1);
        recorder->deliver(std::vector<float>(1600, 0.0f));
        main.runPending();
    }
    EXPECT_FALSE(overlay.model().silenceWarning()) << "raised once per dictation";
}

TEST_F(DictationTest, HandsFreeStop)
{
    const struct {
        double limit;
        float speech;
        bool pause;
        bool stops;
    } cases[] = {
        {2, 0.2f, false, true},
        {2, 0.03f, false, false},
        {0, 0.2f, false, false},
        {2, 0.2f, true, false},
    };
    for (const auto& c : cases) {
        host.stored.audio.handsFreeSilenceSeconds = c.limit;
        jobs.clear();
        controller->start(std::nullopt, false);
        recorder->speak(0.5, c.speech);
        main.runPending();
        if (c.pause)
            controller->togglePause();
        for (int i = 0; i < 30 && controller->state() == State::recording; ++i) {
            advance(0.1);
            recorder->deliver(std::vector<float>(1600, 0.0f));
            main.runPending();
        }
        EXPECT_EQ(controller->state() == State::processing, c.stops) << c.limit << " " << c.speech;
        EXPECT_EQ(log.contains("Автостоп по тишине"), c.stops);
        if (controller->state() == State::recording)
            controller->cancel(true);
        else
            controller->finishProcessing();
        log.clear();
    }
}

TEST_F(DictationTest, HandsFreeNeverStopsWithinTheFirstSecondAndAHalf)
{
    host.stored.audio.handsFreeSilenceSeconds = 0.5;
    controller->start(std::nullopt, false);
    recorder->speak(0.2);
    for (int i = 0; i < 10; ++i) {
        advance(0.1);
        recorder->deliver(std::vector<float>(1600, 0.0f));
        main.runPending();
    }
    EXPECT_EQ(controller->state(), State::recording);
    advance(0.6);
    recorder->deliver(std::vector<float>(1600, 0.0f));
    main.runPending();
    EXPECT_EQ(controller->state(), State::processing);
}

TEST_F(DictationTest, NoAudioFor3SecondsCancelsSilentlyWithAnError)
{
    controller->start(std::nullopt, false);
    advance(2.9);
    EXPECT_EQ(controller->state(), State::recording);
    advance(0.2);
    EXPECT_EQ(controller->state(), State::idle);
    EXPECT_EQ(sounds, std::vector<std::string>{"Tink"});
    EXPECT_TRUE(log.contains("Микрофон не даёт звук 3 с после начала записи — запись отменена"));
    EXPECT_EQ(overlay.model().message(), "Микрофон не даёт звук. Проверь его в Настройках → Звук или выбери другой.");
    EXPECT_EQ(overlay.calls.back(), "hide(5.0)");
}

TEST_F(DictationTest, AnySampleEvenSilencePassesTheNoAudioCheck)
{
    controller->start(std::nullopt, false);
    recorder->deliver(std::vector<float>(160, 0.0f));
    advance(3.5);
    EXPECT_EQ(controller->state(), State::recording);
}

TEST_F(DictationTest, FocusWarningsShakeOncePerNewWarning)
{
    controller->start(std::nullopt, false);
    recorder->speak(0.1);
    advance(0.5);
    EXPECT_EQ(overlay.model().focusWarning(), std::nullopt);
    focusNow.pid = 200;
    advance(0.5);
    EXPECT_EQ(overlay.model().focusWarning(), "Ты в другом приложении — текст не вставится");
    EXPECT_EQ(overlay.model().shakes(), 1);
    advance(0.5);
    EXPECT_EQ(overlay.model().shakes(), 1);
    focusNow = editorField();
    advance(0.5);
    EXPECT_EQ(overlay.model().focusWarning(), std::nullopt);
    focusNow.pid = 300;
    advance(0.5);
    EXPECT_EQ(overlay.model().shakes(), 2);
}

TEST_F(DictationTest, CopyModeNeverWarnsAboutFocus)
{
    Mode& copy = addMode("Копия");
    copy.output = Mode::Output::copy;
    const Uuid copyID = copy.id;
    controller->start(std::nullopt, false);
    recorder->speak(0.1);
    focusNow.pid = 200;
    advance(0.5);
    EXPECT_TRUE(overlay.model().focusWarning());
    controller->switchMode(copyID);
    advance(0.5);
    EXPECT_EQ(overlay.model().focusWarning(), std::nullopt);
}

TEST_F(DictationTest, NoFocusChecksWithoutAProcessAtTheStart)
{
    atStart.pid.reset();
    focusNow.pid = 200;
    focusCheckCost = 1.0; // each check would move the clock by a second
    controller->start(std::nullopt, false);
    recorder->speak(0.1);
    const double before = main.clock().uptime();
    advance(2);
    EXPECT_EQ(overlay.model().focusWarning(), std::nullopt);
    EXPECT_DOUBLE_EQ(main.clock().uptime() - before, 2.0) << "no check ran";
}

TEST_F(DictationTest, SlowFocusCheckSpacesTheChecksAndIsLoggedAtTheEnd)
{
    controller->start(std::nullopt, false);
    recorder->speak(0.1);
    focusCheckCost = 0.2;
    advance(0.5); // first check at 0.5 s takes 0.2 s
    focusNow.pid = 200;
    advance(1.9);
    EXPECT_EQ(overlay.model().focusWarning(), std::nullopt) << "the next check waits four intervals";
    advance(0.2);
    EXPECT_TRUE(overlay.model().focusWarning());
    controller->cancel(true);
    advance(3);
    EXPECT_TRUE(log.contains("Проверка курсора во время записи медленная: до 200 мс"));
}

// ---- Live decoding ----

TEST_F(DictationTest, LiveSessionHearsTheEarlySamplesFirstInOneCall)
{
    host.liveAvailable = true;
    // Audio that arrives while the focus is captured, before the live session exists.
    std::function<FocusContext()> capture = [this] {
        recorder->deliver(std::vector<float>(800, 0.3f));
        recorder->deliver(std::vector<float>(800, 0.3f));
        return atStart;
    };
    DictationDeps deps = controller->deps();
    deps.focus = capture;
    controller.reset();
    controller = std::make_unique<DictationController>(host, overlay, deps, main);
    controller->start(std::nullopt, false);
    recorder->deliver(std::vector<float>(400, 0.1f));
    ASSERT_EQ(host.lives.size(), 1u);
    auto& live = *host.lives[0];
    ASSERT_EQ(live.feeds.size(), 2u);
    EXPECT_EQ(live.feeds[0].size(), 1600u);
    EXPECT_EQ(live.feeds[1].size(), 400u);
}

TEST_F(DictationTest, LiveProgressShowsUntilTheStopAndIsDroppedAfter)
{
    host.liveAvailable = true;
    controller->start(std::nullopt, false);
    recorder->speak(0.5);
    auto record = host.lives.at(0);
    record->progress({"первые слова", 1.0});
    main.runPending();
    EXPECT_EQ(overlay.model().liveFinal(), "первые слова");
    controller->stop();
    record->progress({"поздно", 2.0});
    main.runPending();
    EXPECT_EQ(overlay.model().liveFinal(), "первые слова");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].live) << "a stop hands the live session to processing";
    EXPECT_FALSE(record->cancelled);
}

TEST_F(DictationTest, LivePreviewOffStillDecodesButShowsNothing)
{
    host.liveAvailable = true;
    host.stored.overlay.showLivePreview = false;
    controller->start(std::nullopt, false);
    recorder->speak(0.5);
    auto record = host.lives.at(0);
    EXPECT_FALSE(record->progress);
    EXPECT_EQ(record->total(), 8000u);
    controller->stop();
    main.runPending();
    EXPECT_TRUE(jobs.at(0).live);
}

TEST_F(DictationTest, CancelAndShortClipCancelTheLiveSession)
{
    host.liveAvailable = true;
    controller->start(std::nullopt, false);
    controller->cancel(false);
    EXPECT_TRUE(host.lives.at(0)->cancelled);
    controller->start(std::nullopt, false);
    recorder->speak(0.1);
    controller->stop();
    EXPECT_TRUE(host.lives.at(1)->cancelled);
}

TEST_F(DictationTest, ModeSwitchKeepsOrReplacesTheLiveSession)
{
    host.liveAvailable = true;
    Mode& same = addMode("Тот же движок");
    const Uuid sameID = same.id;
    Mode& otherEngine = addMode("Другой движок");
    otherEngine.engineID = "parakeet-other";
    const Uuid otherID = otherEngine.id;
    controller->start(std::nullopt, false);
    recorder->speak(0.5);
    controller->switchMode(sameID);
    EXPECT_EQ(host.lives.size(), 1u);
    controller->switchMode(otherID);
    ASSERT_EQ(host.lives.size(), 2u);
    EXPECT_TRUE(host.lives[0]->cancelled);
    EXPECT_EQ(host.lives[1]->total(), 8000u) << "the new session hears everything passed on so far";
    recorder->speak(0.1);
    EXPECT_EQ(host.lives[1]->total(), 9600u);
    EXPECT_EQ(host.lives[0]->total(), 8000u);
}

// ---- Streaming preview ----

class FakeStreamingSession final : public StreamingTranscriptionSession {
public:
    AsyncStream<PartialTranscript>& updates() override { return stream; }
    void feed(std::span<const float> samples) override { probe->fed += samples.size(); }
    Transcript finish(std::stop_token) override { return {}; }
    void cancel() override
    {
        probe->cancelled = true;
        stream.finish();
    }
    // Outlives the session, for the test to read.
    struct Probe {
        std::atomic<std::size_t> fed{0};
        std::atomic<bool> cancelled{false};
    };
    AsyncStream<PartialTranscript> stream;
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
};

class FakeStreamingEngine final : public StreamingTranscriptionEngine {
public:
    std::string id() const override { return "stream"; }
    std::string displayName() const override { return "stream"; }
    bool isLocal() const override { return true; }
    void prepare(std::stop_token) override { }
    Transcript transcribe(const AudioClip&, const TranscriptionOptions&, std::stop_token) override { return {}; }
    void unload() override { }
    std::unique_ptr<StreamingTranscriptionSession> startStreaming(const TranscriptionOptions&, std::stop_token) override
    {
        if (fail)
            throw OrvaneError::engineUnavailable("stream");
        auto session = std::make_unique<FakeStreamingSession>();
        last = session->probe;
        for (const auto& u : queued)
            session->stream.yield(u);
        session->stream.finish();
        return session;
    }
    std::vector<PartialTranscript> queued;
    std::shared_ptr<FakeStreamingSession::Probe> last;
    bool fail = false;
};

class PreviewTest : public DictationTest {
protected:
    PreviewTest()
    {
        host.streaming = engine;
        DictationDeps deps = controller->deps();
        deps.runPreview = [this](std::function<void(std::stop_token)> work) {
            ++previewRuns;
            work(std::stop_token{});
        };
        controller.reset();
        controller = std::make_unique<DictationController>(host, overlay, deps, main);
        controller->setProcessor([this](Job job, std::stop_token stop) {
            jobs.push_back(std::move(job));
            processingStop = stop;
        });
    }
    std::shared_ptr<FakeStreamingEngine> engine = std::make_shared<FakeStreamingEngine>();
    int previewRuns = 0;
};

TEST_F(PreviewTest, EngineWithoutTimedPiecesShowsItsOwnText)
{
    engine->queued = {{"привет", "ми", {}}, {"привет", "мир", {}}};
    controller->start(std::nullopt, false);
    main.runPending();
    EXPECT_EQ(overlay.model().liveFinal(), "привет");
    EXPECT_EQ(overlay.model().liveVolatile(), "мир");
    recorder->speak(0.1);
    EXPECT_EQ(engine->last->fed.load(), 1600u) << "the attached session hears new audio";
}

TEST_F(PreviewTest, PiecesArePlacedWhereTheSessionJoinedTheRecording)
{
    host.liveAvailable = true;
    engine->queued = {{"", "", {{0.2, 0.4, "поздно"}}}};
    controller->start(std::nullopt, false);
    recorder->deliver(std::vector<float>(16000, 0.2f)); // one second before the session is attached
    main.runPending();
    host.lives.at(0)->progress({"точно", 1.0});
    main.runPending();
    EXPECT_EQ(overlay.model().liveFinal(), "точно");
    EXPECT_EQ(overlay.model().liveVolatile(), "поздно") << "the piece lies at 1.2 s, past the decoded second";
}

TEST_F(PreviewTest, UpdatesAfterTheStopAreDroppedAndTheSessionCancelled)
{
    engine->queued = {{"поздно", "", {}}};
    controller->start(std::nullopt, false);
    recorder->speak(0.5);
    controller->stop();
    main.runPending();
    EXPECT_EQ(overlay.model().liveFinal(), "");
    EXPECT_TRUE(engine->last->cancelled.load());
}

TEST_F(PreviewTest, NoPreviewWhenOffOrWhenTheEngineFails)
{
    host.stored.overlay.showLivePreview = false;
    controller->start(std::nullopt, false);
    EXPECT_EQ(previewRuns, 0);
    controller->cancel(true);
    host.stored.overlay.showLivePreview = true;
    engine->fail = true;
    log.clear();
    controller->start(std::nullopt, false);
    main.runPending();
    EXPECT_EQ(previewRuns, 1);
    EXPECT_EQ(overlay.model().liveFinal(), "");
}

TEST_F(DictationTest, StreamingPreviewOnItsOwnThread)
{
    auto engine = std::make_shared<FakeStreamingEngine>();
    engine->queued = {{"с потока", "", {}}};
    host.streaming = engine;
    controller->start(std::nullopt, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (overlay.model().liveFinal().empty() && std::chrono::steady_clock::now() < deadline) {
        main.runPending();
        std::this_thread::yield();
    }
    EXPECT_EQ(overlay.model().liveFinal(), "с потока");
    controller->cancel(true);
    controller.reset(); // joins the preview's thread
}

// ---- URL commands through the controller ----

TEST_F(DictationTest, URLToggleStartsAtOnceAndNamesTheSender)
{
    host.stored.general.allowURLControl = true;
    controller->handle(URLCommand::toggle(), std::string("Shortcuts"));
    main.runPending();
    EXPECT_TRUE(overlay.shown()) << "no reveal delay";
    EXPECT_EQ(overlay.model().message(), "Запись по ссылке из «Shortcuts»");
    controller->handle(URLCommand::settings(), std::nullopt);
    EXPECT_EQ(host.calls.back(), "open(settings)");
    recorder->speak(0.5);
    controller->handle(URLCommand::start("Нет такого"), std::nullopt);
    EXPECT_EQ(controller->state(), State::recording);
    EXPECT_EQ(overlay.model().phase(), Phase::recording) << "the pill stays while the microphone records";
    controller->handle(URLCommand::toggle(), std::nullopt);
    EXPECT_EQ(controller->state(), State::processing);
}

} // namespace
} // namespace orvane
