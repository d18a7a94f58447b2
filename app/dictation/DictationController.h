#pragma once

// The state machine of one dictation: a hotkey gesture, a URL command or the
// status menu starts the microphone; the pill, the start sound and the quieting
// of other sound follow; watchdogs look after the level, a silent microphone
// and the focus; the live recognisers hear the audio as it comes; a stop hands
// the clip to the processing road, a cancel throws it away. Runs on the main
// thread; every deferred step goes through the injected scheduler and carries
// its dictation's id, so a late step of one dictation never touches another.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/dictation/DictationDeps.h"
#include "app/dictation/DictationHost.h"
#include "app/dictation/DictationState.h"
#include "app/dictation/HistoryDraft.h"
#include "app/dictation/Job.h"
#include "app/dictation/LearningSuggestions.h"
#include "app/dictation/LiveFeeds.h"
#include "app/dictation/OverlayPresenting.h"
#include "app/dictation/PendingTextController.h"
#include "app/dictation/TranscriptionStep.h"
#include "app/dictation/URLCommandHandling.h"
#include "core/common/Scheduler.h"
#include "core/common/Uuid.h"
#include "core/settings/HotkeyGesture.h"
#include "core/settings/Mode.h"
#include "core/text/LiveResults.h"
#include "core/text/StepPipeline.h"

namespace orvane {

class DictationController {
public:
    using State = DictationState;
    // Replaces the processing road (tests of the recording alone); it ends
    // with `finishProcessing()` and gives up when `stop` is requested.
    using Processor = std::function<void(Job, std::stop_token stop)>;
    // Recognises a clip: the transcription step over the model manager.
    // Blocking; called off the main thread; `onEngine` may be called from
    // any thread.
    // The arguments are those of `TranscriptionStep::run`.
    using Transcriber = std::function<TranscriptionStep::Outcome(AudioClip clip, const AppSettings& settings,
        const std::optional<std::string>& engineOverride, std::shared_ptr<LiveChunkedTranscription> live,
        std::optional<std::vector<float>> liveRecording, const TranscriptionStep::OnEngine& onEngine,
        std::stop_token stop)>;
    // Runs a mode's text steps (mode processing). Blocking; called off the
    // main thread; `willRunAI` may be called from any thread.
    using TextProcessor = std::function<StepPipeline::Result(const std::string& text, const Mode& mode,
        const std::optional<std::string>& appName, const AppSettings& settings, std::function<void()> willRunAI,
        std::stop_token stop)>;
    // Runs a mode on the selected text instead of recording.
    using SelectionRunner = std::function<void(const Mode&, const FocusContext&)>;

    static constexpr double minimumClipSeconds = 0.3;
    static constexpr double lonePressRevealDelay = 0.18;
    static constexpr double quietAfterSoundDelay = 0.3;
    static constexpr float soundVolume = 0.35f;
    static constexpr double trimMarginSeconds = 0.25;
    static constexpr double noSpeechNoticeSeconds = 4;
    static constexpr double rejectedNoticeSeconds = 4;
    static constexpr double copiedNoticeSeconds = 3.5;
    static constexpr double warningNoticeSeconds = 6;
    static constexpr double revertedDoneSeconds = 1.2;

    DictationController(DictationHost& host, OverlayPresenting& overlay, DictationDeps deps, Scheduler& main);
    ~DictationController();
    DictationController(const DictationController&) = delete;
    DictationController& operator=(const DictationController&) = delete;

    State state() const { return state_; }
    const DictationDeps& deps() const { return deps_; }

    void setProcessor(Processor processor) { processor_ = std::move(processor); }
    void setSelectionRunner(SelectionRunner runner) { selectionRunner_ = std::move(runner); }
    // The two steps of the road that do the real work; set by the application
    // (and by tests) before the first dictation.
    void setTranscriber(Transcriber transcriber) { transcriber_ = std::move(transcriber); }
    void setTextProcessor(TextProcessor processor) { textProcessor_ = std::move(processor); }

    PendingTextController& pending() { return *pending_; }
    // What the last insertion of a dictation, a run on the selection, a
    // revert or a pending text left.
    const std::optional<std::string>& lastRawText() const { return lastRawText_; }
    const std::optional<std::string>& lastFinalText() const { return lastFinalText_; }
    bool lastUsedAI() const { return lastUsedAI_; }
    const std::optional<Uuid>& lastFailedRecordID() const { return lastFailedRecordID_; }

    // A gesture of the hotkey machine.
    void handle(HotkeyGesture::Action action, const std::optional<Uuid>& modeID);
    // A command of the URL scheme; `source` names the sending application.
    void handle(const URLCommand& command, const std::optional<std::string>& source);

    void start(const std::optional<Uuid>& modeOverride, bool byHotkey);
    void stop();
    void cancel(bool silent);
    // Quitting: a run being processed is left as a crash would leave it (its
    // recording stays, to become a record at the next start), its blocking
    // work is asked to stop and nothing of it comes back; the pill hides.
    void abandonProcessing();
    void togglePause();
    // Whether the Escape key press was used.
    bool escapePressed();
    void switchMode(const Uuid& id);
    // The end of the processing road.
    void finishProcessing() { finishIdle(); }

    // ---- Re-runs of stored dictations ----
    // The retry button of an error: the last failed dictation (else the
    // newest record) recognised again and inserted at the focus of now.
    void retryLast();
    // Recognises a stored recording again through the whole road; `done`
    // runs on the main thread when the run has ended (at once when busy).
    void reprocess(const HistoryRecord& record, AudioClip clip, std::optional<std::string> engineID,
        std::optional<Mode> mode, bool insert, std::function<void()> done = {});
    // Runs only a mode's text steps again on a record's raw text.
    void reprocessText(const HistoryRecord& record, const Mode& mode, std::function<void()> done = {});

    // ---- Secondary commands ----
    // Inserts the last dictated text again at the current focus.
    void pasteLast();
    // Undoes a language model's rewrite where it was inserted and puts the
    // text back as it was dictated.
    void revertAI();
    // Recognises an audio file and offers the text as pending text.
    void transcribeFile(const std::filesystem::path& file);
    // Applies a mode to the selected text and puts the result in its place.
    void runOnSelection(const Mode& mode, const FocusContext& context);

    // An audio file as a 16 kHz mono clip, read on the caller's thread until
    // `stop` is requested (see AudioFileLoading::load for what it throws).
    static AudioClip loadAudioFile(const std::filesystem::path& file, std::stop_token stop);

    // An error in the pill; hidden after 5 s unless it offers retry.
    void showError(const std::string& text, bool canRetry);

    // The no-audio check's delay (3 s).
    double noAudioTimeout = 3.0;

private:
    struct Session {
        Uuid id;
        Date startedAt = 0;
        FocusContext context;
        Mode mode;
        bool silenceChecked = false;
        bool paused = false;
    };
    struct LivePreviewState {
        std::optional<PartialTranscript> quick;
        std::optional<LiveProgress> accurate;
    };
    struct LiveSetup {
        std::string engineID;
        TranscriptionOptions options;
        friend bool operator==(const LiveSetup&, const LiveSetup&) = default;
    };
    class URLTarget;
    struct Run;
    // Where the last inserted rewrite went, for its revert.
    struct InsertedRewrite {
        FocusContext context;
        std::string raw;
    };

    bool isCurrent(const Uuid& sessionID) const;
    PendingTextController::Host pendingHost();
    // Wraps deferred work so it runs only while the controller lives.
    Task guarded(std::function<void(DictationController&)> work);

    void startMicrophoneEarly(const Uuid& sessionID, const AppSettings& settings, double pressedAt);
    void abortEarlyMicrophone();
    void recordingFailedToStart(const std::string& reason, const Uuid& sessionID);
    void resumeFailed(const std::string& reason, const Uuid& sessionID);
    void reveal(double delay, const AppSettings& effective);
    void quiet(const AppSettings& effective, const Uuid& sessionID);
    void endRecordingAudio();
    void finishIdle();
    void cancelTimer(std::optional<Scheduler::TimerId>& timer);
    void playSound(std::string_view name, const AppSettings& settings);

    // ---- The processing road ----
    void startProcessing(Job job);
    void process(Job job);
    void afterAudioWritten(std::shared_ptr<Run> run);
    void afterTranscription(std::shared_ptr<Run> run, TranscriptionStep::Outcome outcome);
    void afterTextSteps(std::shared_ptr<Run> run, StepPipeline::Result result);
    void afterInsertion(std::shared_ptr<Run> run, InsertionOutcome outcome);
    void discardCancelled(const Job& job);
    void save(const HistoryDraft& draft, HistoryDraft::Result result);
    void refreshRecent();
    // Runs `work` off the main thread; `then` gets its result on the main
    // thread while the processing run `runID` is still the current one.
    template <typename T>
    void offMain(std::uint64_t runID, std::function<T()> work, std::function<void(DictationController&, T)> then);
    void runWork(std::function<void()> work);
    std::uint64_t beginRun();
    bool isRunCurrent(std::uint64_t runID) const { return state_ == State::processing && runID_ == runID; }
    std::stop_token stopToken() const { return processing_.get_token(); }

    void showNotice(const std::string& text, double autoHide);
    void showTranscribing(const std::string& engineID);
    std::string engineName(const std::string& engineID) const;
    // The mode's text steps, with the processing phase shown just before a
    // language-model step; `then` gets the result on the main thread.
    void runSteps(std::uint64_t runID, const std::string& text, const Mode& mode,
        const std::optional<std::string>& appName, const AppSettings& settings,
        std::function<void(DictationController&, StepPipeline::Result)> then);
    struct Recognition {
        AudioClip clip;
        AppSettings settings;
        std::optional<std::string> engineOverride;
        std::shared_ptr<LiveChunkedTranscription> live;
        std::optional<std::vector<float>> liveRecording;
    };
    void transcribe(std::uint64_t runID, Recognition request,
        std::function<void(DictationController&, TranscriptionStep::Outcome)> then);
    // What the user sees of an insertion; whether the text counts as inserted.
    bool showInsertionOutcome(const InsertionOutcome& outcome, const std::string& final,
        const std::optional<Uuid>& recordID, const std::optional<std::string>& warning, const Mode& mode);
    // Puts the text on the clipboard (output "copy") or into the context's field.
    void output(const std::string& text, const std::optional<FocusContext>& context, const Mode& mode,
        const AppSettings& settings, std::function<void(DictationController&, InsertionOutcome)> then);

    void suggestLearning(const std::vector<LearnedWord>& words);
    void acceptLearned();
    void dismiss();

    void rerunSteps(const HistoryRecord& record, const Mode& mode);
    void selectionRead(const Mode& mode, const FocusContext& context, std::optional<std::string> selected);
    void fileLoaded(const std::filesystem::path& file, const Mode& mode, const AppSettings& settings, AudioClip clip);

    void handleLevel(float level);
    void watchAudio(const Uuid& sessionID);
    void watchFocus(const FocusContext& atStart, const Uuid& sessionID);
    void focusPass(const FocusContext& atStart, const Uuid& sessionID);
    void endFocusWatch();

    LiveSetup liveSetupFor(const AppSettings& effective, const std::string& engineID) const;
    std::unique_ptr<LiveChunkedTranscription> startLive(const AppSettings& settings, const Uuid& sessionID);
    void renderLivePreview();
    void startPreview(
        std::shared_ptr<StreamingTranscriptionEngine> engine, TranscriptionOptions options, const Uuid& sessionID);
    void stopPreviewWorker();

    DictationHost& host_;
    OverlayPresenting& overlay_;
    DictationDeps deps_;
    Scheduler& main_;
    std::shared_ptr<PreviewFeed> preview_ = std::make_shared<PreviewFeed>();
    std::shared_ptr<LiveFeed> liveFeed_ = std::make_shared<LiveFeed>();
    std::shared_ptr<DictationController*> self_;

    State state_ = State::idle;
    std::optional<Session> session_;
    std::optional<Scheduler::TimerId> revealTimer_;
    std::optional<Scheduler::TimerId> audioWatchdog_;
    std::optional<Scheduler::TimerId> focusTimer_;
    double worstFocusCheck_ = 0;
    LivePreviewState livePreview_;
    std::optional<LiveSetup> liveSetup_;
    // The streaming preview's thread, and earlier ones told to stop; those
    // are joined once finished, and all of them when the controller goes.
    struct Worker {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::optional<Worker> previewWorker_;
    std::vector<Worker> retiredWorkers_;
    std::stop_source processing_;
    Processor processor_;
    SelectionRunner selectionRunner_;
    Transcriber transcriber_;
    TextProcessor textProcessor_;

    std::unique_ptr<PendingTextController> pending_;
    LearningSuggestions learning_;
    std::optional<std::string> lastRawText_;
    std::optional<std::string> lastFinalText_;
    bool lastUsedAI_ = false;
    std::optional<Uuid> lastFailedRecordID_;
    std::optional<InsertedRewrite> lastRewrite_;
    bool reverting_ = false;
    // Numbers the processing runs; a late step of an ended run is dropped.
    std::uint64_t runID_ = 0;
    // What runs when the current processing run ends (re-runs wait for it).
    std::function<void()> onRunEnded_;
    // The road's own worker when `deps.runWork` is empty.
    std::unique_ptr<SerialQueue> worker_;
};

template <typename T>
inline void DictationController::offMain(
    std::uint64_t runID, std::function<T()> work, std::function<void(DictationController&, T)> then)
{
    std::weak_ptr<DictationController*> weak = self_;
    Scheduler& main = main_;
    runWork([weak, &main, runID, work = std::move(work), then = std::move(then)]() mutable {
        auto value = std::make_shared<T>(work());
        main.post([weak, runID, value, then = std::move(then)] {
            auto self = weak.lock();
            if (!self || !(*self)->isRunCurrent(runID))
                return;
            then(**self, std::move(*value));
        });
    });
}

} // namespace orvane
