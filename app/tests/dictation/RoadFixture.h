/*
 * Sets up the fixture used by the dictation tests, plus two fakes and a focus helper. The
 * constructor points a FakeHost at the temporary folder, fills DictationDeps with lambdas that
 * capture the fixture, creates the controller, and installs a scripted transcriber and text
 * processor. Both scripts record what they were given and answer from the fixture's queues and
 * fields, falling back to defaults. A test sets those fields, calls dictate or drives the
 * controller directly, runs the scheduler with settle, then inspects the recorded vectors, the
 * overlay calls and the history store.
 */
#pragma once

// A dictation controller wired to fakes for the whole processing road: a
// scripted recogniser and text steps, an inserter that answers on the main
// queue, a correction watcher, a clipboard and a real history store in a
// temporary folder; all blocking work runs inline and time is virtual.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "app/tests/dictation/DictationFakes.h"
#include "app/tests/dictation/LogCapture.h"
#include "core/engine/WAVEncoder.h"
#include "core/queries/SettingsQueries.h"
#include "core/tests/support/TempFolder.h"
#include "platform/fake/FakeClipboard.h"

namespace orvane::test {

// Records every call and answers asynchronously: the outcome is posted to the main scheduler, so
// the controller sees it only when the scheduler runs pending work.
class FakeInserter final : public TextInserting {
public:
    struct Call {
        std::string text;
        std::optional<FocusContext> context;
        InsertionOptions options;
        bool verifyFocus = false;
    };
    explicit FakeInserter(Scheduler& main)
        : main_(main)
    {
    }
    void insert(std::string text, const std::optional<FocusContext>& context, const InsertionOptions& options,
        bool verifyFocus, Done done) override
    {
        calls.push_back({text, context, options, verifyFocus});
        InsertionOutcome outcome = InsertionOutcome::inserted();
        // Queued outcomes are used in order; once the queue is empty, each insert succeeds.
        if (!outcomes.empty()) {
            outcome = outcomes.front();
            outcomes.pop_front();
        }
        main_.post([done = std::move(done), outcome] { done(outcome); });
    }
    std::vector<Call> calls;
    std::deque<InsertionOutcome> outcomes;

private:
    Scheduler& main_;
};

class FakeCorrections final : public CorrectionWatching {
public:
    // Keeps only the latest Found callback, so a test can call found to report a correction for
    // the most recent watch.
    void watch(std::string inserted, const FocusContext&, std::unordered_set<std::string>, Found found) override
    {
        watched.push_back(std::move(inserted));
        this->found = std::move(found);
    }
    void stop() override { ++stops; }
    std::vector<std::string> watched;
    Found found;
    int stops = 0;
};

// The bundle id is built from the app name, e.g. the default "Editor" gives "org.example.Editor".
inline FocusContext textField(std::string app = "Editor", std::int32_t pid = 100)
{
    FocusContext c;
    c.pid = pid;
    c.appName = std::move(app);
    c.bundleID = "org.example." + *c.appName;
    c.isTextInput = true;
    return c;
}

class RoadTest : public ::testing::Test {
protected:
    using Phase = OverlayModel::Phase;
    using Outcome = TranscriptionStep::Outcome;

    RoadTest()
    {
        host.historyFolder = folder.path() / "history";
        // Recordings go to the audio folder reported by the history store, so audioFile points
        // where the store keeps them.
        host.folder = host.history().audioDirectory();
        host.stored.general.playSounds = true;
        host.stored.modes.autoByApp = false;
        host.stored.hotkeys.main = HotkeySpec::f6;
        host.stored.recognition.activeEngineID = "local.whisper.small";
        host.stored.history.audioRetentionDays = 30;
        DictationDeps deps;
        deps.recorder = recorder;
        deps.effects = std::make_shared<FakeEffects>();
        // Only captures through deps.focus are counted; deps.focusNow returns the same context
        // without counting.
        deps.focus = [this] {
            ++focusCaptures;
            return focus;
        };
        deps.focusNow = [this] { return focus; };
        deps.playSound = [this](std::string_view name, float) { sounds.emplace_back(name); };
        deps.audioQueue = std::make_shared<InlineAudioQueue>();
        deps.historyQueue = std::make_shared<InlineAudioQueue>();
        // With holdWork set, background work is queued for runHeldWork instead of running at once,
        // so a test can act while it is still outstanding.
        deps.runWork = [this](std::function<void()> work) {
            if (holdWork)
                held.push_back(std::move(work));
            else
                work();
        };
        deps.inserter = inserter;
        deps.corrections = corrections;
        deps.clipboard = clipboard;
        deps.postUndo = [this] { ++undos; };
        deps.selection = [this](const FocusContext&, std::function<void(std::optional<std::string>)> done) {
            // The selection is read when the posted task runs, not when it is requested.
            main.post([this, done = std::move(done)] { done(selection); });
        };
        controller = std::make_unique<DictationController>(host, overlay, std::move(deps), main);
        controller->setTranscriber([this](AudioClip clip, const AppSettings& settings,
                                       const std::optional<std::string>& engineOverride,
                                       std::shared_ptr<LiveChunkedTranscription> live,
                                       std::optional<std::vector<float>> liveRecording,
                                       const TranscriptionStep::OnEngine& onEngine, std::stop_token stop) {
            heard.push_back(clip);
            heardSettings.push_back(settings);
            overrides.push_back(engineOverride);
            // Records 0 when no live recording was passed.
            liveRecordings.push_back(liveRecording ? liveRecording->size() : 0);
            (void)live;
            // The override wins over the active engine, and the engine is reported before the hook
            // and the stop check, so a cancelled run has still reported one.
            const std::string engine = engineOverride.value_or(settings.recognition.activeEngineID);
            onEngine(engine);
            if (duringTranscription)
                duringTranscription();
            if (stop.stop_requested())
                return Outcome(TranscriptionStep::Cancelled{});
            if (!outcomes.empty()) {
                Outcome o = outcomes.front();
                outcomes.pop_front();
                return o;
            }
            // With nothing queued, the default result is the spoken text from the chosen engine.
            return Outcome(TranscriptionStep::Text{Transcript{spoken, engine, std::nullopt, 0.5, std::nullopt}, {}});
        });
        controller->setTextProcessor(
            [this](const std::string& text, const Mode& mode, const std::optional<std::string>& appName,
                const AppSettings&, std::function<void()> willRunAI, std::stop_token) {
                stepsRan.push_back({text, mode.name, appName});
                if (duringSteps)
                    duringSteps();
                // Returns the text unchanged with the scripted issues; when aiRewrite is set, it
                // announces the AI step and keeps the original as beforeAI.
                StepPipeline::Result result{text, stepIssues, false, std::nullopt};
                if (aiRewrite) {
                    willRunAI();
                    result.beforeAI = text;
                    result.text = *aiRewrite;
                    result.usedAI = true;
                }
                return result;
            });
    }

    // Records `seconds` of speech and stops; the road runs to its end.
    void dictate(double seconds = 1.0, float amplitude = 0.2f)
    {
        main.advance(1); // each record its own date
        controller->start(std::nullopt, false);
        // Runs what start posted before any audio arrives.
        main.runPending();
        recorder->speak(seconds, amplitude);
        controller->stop();
        settle();
    }
    void settle()
    {
        // At most 20 rounds, ending early once a round runs nothing, so work that keeps posting
        // more work cannot loop forever.
        for (int i = 0; i < 20 && main.runPending() > 0;)
            ++i;
    }
    void runHeldWork()
    {
        // Held work runs oldest first, and each item's posted follow-ups settle before the next
        // one starts.
        while (!held.empty()) {
            auto work = std::move(held.front());
            held.erase(held.begin());
            work();
            settle();
        }
    }
    std::vector<HistoryRecord> records() { return host.history().all(); }
    std::filesystem::path audioFile(const Uuid& id) const { return host.folder / (id.string() + ".wav"); }
    std::string hideCall(const std::string& after) const { return "hide(" + after + ")"; }
    bool overlayCalled(const std::string& call) const
    {
        return std::find(overlay.calls.begin(), overlay.calls.end(), call) != overlay.calls.end();
    }
    // The returned reference is only good until the next addMode, since push_back may move the
    // list.
    Mode& addMode(std::string name, Mode::Kind kind = Mode::Kind::raw)
    {
        host.stored.modes.list.push_back(Mode(Uuid::random(), std::move(name), kind, "", false));
        return host.stored.modes.list.back();
    }

    // Declaration order matters: folder comes before host, which the constructor points into it,
    // and main comes before overlay and inserter, which take it.
    TempFolder folder;
    LogCapture log;
    ManualScheduler main;
    FakeHost host;
    FakeOverlay overlay{main.clock()};
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::shared_ptr<FakeInserter> inserter = std::make_shared<FakeInserter>(main);
    std::shared_ptr<FakeCorrections> corrections = std::make_shared<FakeCorrections>();
    FocusContext focus = textField();
    int focusCaptures = 0;
    std::vector<std::string> sounds;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    int undos = 0;
    std::optional<std::string> selection;
    bool holdWork = false;
    std::vector<std::function<void()>> held;

    // The recogniser's script.
    std::string spoken = "привет мир";
    std::deque<Outcome> outcomes;
    std::function<void()> duringTranscription;
    std::vector<AudioClip> heard;
    std::vector<AppSettings> heardSettings;
    std::vector<std::optional<std::string>> overrides;
    std::vector<std::size_t> liveRecordings;
    // The text steps' script.
    struct StepsRun {
        std::string text;
        std::string mode;
        std::optional<std::string> appName;
    };
    std::vector<StepsRun> stepsRan;
    std::vector<TextIssue> stepIssues;
    std::optional<std::string> aiRewrite;
    std::function<void()> duringSteps;

    // Declared last, so the controller is destroyed before every fake it uses.
    std::unique_ptr<DictationController> controller;
};

} // namespace orvane::test
