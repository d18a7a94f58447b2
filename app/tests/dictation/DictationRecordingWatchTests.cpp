/*
 * Checks the controller's watchdogs while recording and its two preview paths, all driven by the
 * DictationTest fixture's virtual clock (`advance`), its main queue (`main.runPending`) and
 * FakeRecorder buffers. The watchdog tests cover the silence warning, the hands-free stop after
 * silence, the cancel when no audio arrives within 3 s, and focus checks with their shake and
 * slow-check logging. The live-decoding tests follow which samples reach a chunked live session
 * and when it is handed on or cancelled. The streaming tests use fake engine and session types.
 * PreviewTest runs the preview inline, so each session's queued updates are consumed inside
 * `start`; the last test uses the real preview thread.
 */
#include <gtest/gtest.h>

#include "app/tests/dictation/DictationTestFixture.h"

namespace orvane::test {
namespace {
// ---- Watchdogs ----

TEST_F(DictationTest, SilenceWarningOnceAndClearedByALoudLevel)
{
    controller->start(std::nullopt, false);
    // Twenty-five silent buffers, each after a 0.1 s step, make 2.5 s of silence before the
    // warning is checked.
    for (int i = 0; i < 25; ++i) {
        advance(0.1);
        recorder->deliver(std::vector<float>(1600, 0.0f));
        main.runPending();
    }
    EXPECT_TRUE(overlay.model().silenceWarning());
    // A single loud buffer clears the warning. The second second of silence then leaves it off.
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
    // Each case sets the hands-free limit, the speech amplitude and whether to pause. Only the
    // first case (limit 2 s, speech at 0.2, no pause) expects a stop. Speech at 0.03 is above the
    // fake recorder's 0.01 silence threshold, yet it is still expected not to arm the stop.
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
        // Jobs from the previous case are cleared so that each case's processing state stands
        // alone.
        jobs.clear();
        controller->start(std::nullopt, false);
        recorder->speak(0.5, c.speech);
        main.runPending();
        if (c.pause)
            controller->togglePause();
        // Sends at most 3 s of silence and ends early once the controller leaves the recording
        // state.
        for (int i = 0; i < 30 && controller->state() == State::recording; ++i) {
            advance(0.1);
            recorder->deliver(std::vector<float>(1600, 0.0f));
            main.runPending();
        }
        EXPECT_EQ(controller->state() == State::processing, c.stops) << c.limit << " " << c.speech;
        EXPECT_EQ(log.contains("Автостоп по тишине"), c.stops);
        // Each case ends back at idle, so the next `start` is accepted: a cancel if still
        // recording, otherwise a finished processing step.
        if (controller->state() == State::recording)
            controller->cancel(true);
        else
            controller->finishProcessing();
        log.clear();
    }
}

TEST_F(DictationTest, HandsFreeNeverStopsWithinTheFirstSecondAndAHalf)
{
    // `speak` does not move the clock. With a 0.5 s limit, the clock still reads 1.0 s after ten
    // steps and the controller keeps recording; after another 0.6 s, at 1.6 s, it stops.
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
    // Nothing is delivered at all. The controller is still recording at 2.9 s and back at idle by
    // 3.1 s, with one sound and a message that hides after 5 s.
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
    // Even 160 silent samples count as audio for this check.
    recorder->deliver(std::vector<float>(160, 0.0f));
    advance(3.5);
    EXPECT_EQ(controller->state(), State::recording);
}

TEST_F(DictationTest, FocusWarningsShakeOncePerNewWarning)
{
    // The warning appears when the focus moves to another process (pid 200) and shakes only when
    // it first appears. Restoring the editor clears it, and a new foreign process (pid 300) shakes
    // it again.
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
    // After switching to a copy-output mode, the next check clears the warning.
    controller->switchMode(copyID);
    advance(0.5);
    EXPECT_EQ(overlay.model().focusWarning(), std::nullopt);
}

TEST_F(DictationTest, NoFocusChecksWithoutAProcessAtTheStart)
{
    // With no process at the start there is nothing to compare against. Each check would cost a
    // virtual second, so an unchanged 2.0 s of elapsed time shows that no check ran.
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
    // Each focus check now costs 0.2 s of virtual time. The warning is still absent after 1.9 s
    // more and shows 0.2 s later. The slowest check's 200 ms is logged only after the recording
    // ends.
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
    // The 1600 early samples reach the session as one feed, followed by the later 400-sample
    // buffer as a second.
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
    // The progress handler is called directly, as the engine would call it. The update sent after
    // the stop is ignored. The job carries the live session, which is not cancelled.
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
    // With the preview off, no progress handler is installed, but all 8000 samples (0.5 s at
    // 16000) are still fed.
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
    // A cancel right after `start` cancels the first session. The second session, which hears only
    // 0.1 s before the stop, is cancelled as well.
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
    // Switching to a mode with the same engine keeps the session. Switching to another engine
    // cancels the old session and replays the 8000 samples heard so far into a new one; later
    // audio then goes only to the new session.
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
        // Atomic because the preview may feed and cancel from its own thread while the test reads.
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
    // Throws when `fail` is set. Otherwise it yields every queued update and finishes the stream
    // before returning, so a reader sees all of them and then the end. `last` keeps the newest
    // session's probe.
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
        // The preview runs inline with a stop token that can never be stopped, counting each run.
        // The controller is rebuilt so that it picks up this runner, and the processor records
        // each job and its stop token.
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
    // Updates without timed pieces are shown as the engine gives them; the last update wins. The
    // fed count shows that the attached session still receives new audio.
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
    // The piece is timed 0.2–0.4 s from when the session joined. The session joins after one
    // second of audio, so the piece lies at 1.2 s, beyond the 1.0 s the live progress covers, and
    // is shown as the volatile part.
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
    // The queued update is waiting on the main queue when the stop comes, so it is dropped and the
    // session is cancelled.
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
    // With the preview off, the runner is never called. When the engine throws, the runner runs
    // once but shows nothing.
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
    // This test uses the real preview thread and polls the main queue, giving up after 60 s of
    // wall-clock time. Resetting the controller at the end joins that thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (overlay.model().liveFinal().empty() && std::chrono::steady_clock::now() < deadline) {
        main.runPending();
        std::this_thread::yield();
    }
    EXPECT_EQ(overlay.model().liveFinal(), "с потока");
    controller->cancel(true);
    controller.reset(); // joins the preview's thread
}

} // namespace
} // namespace orvane::test
