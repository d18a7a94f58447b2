#pragma once

// The state machine of one dictation: a hotkey gesture, a URL command or the
// status menu starts the microphone; the pill, the start sound and the quieting
// of other sound follow; watchdogs look after the level, a silent microphone
// and the focus; the live recognisers hear the audio as it comes; a stop hands
// the clip to the processing road, a cancel throws it away. Runs on the main
// thread; every deferred step goes through the injected scheduler and carries
// its dictation's id, so a late step of one dictation never touches another.

#include <atomic>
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
#include "app/dictation/Job.h"
#include "app/dictation/LiveFeeds.h"
#include "app/dictation/OverlayPresenting.h"
#include "app/dictation/URLCommandHandling.h"
#include "core/common/Scheduler.h"
#include "core/common/Uuid.h"
#include "core/settings/HotkeyGesture.h"
#include "core/settings/Mode.h"
#include "core/text/LiveResults.h"

namespace orvane {

class DictationController {
public:
    using State = DictationState;
    // The processing road; it ends with `finishProcessing()` and gives up
    // when `stop` is requested (Escape while processing).
    using Processor = std::function<void(Job, std::stop_token stop)>;
    // Runs a mode on the selected text instead of recording.
    using SelectionRunner = std::function<void(const Mode&, const FocusContext&)>;

    static constexpr double minimumClipSeconds = 0.3;
    static constexpr double lonePressRevealDelay = 0.18;
    static constexpr double quietAfterSoundDelay = 0.3;
    static constexpr float soundVolume = 0.35f;

    DictationController(DictationHost& host, OverlayPresenting& overlay, DictationDeps deps, Scheduler& main);
    ~DictationController();
    DictationController(const DictationController&) = delete;
    DictationController& operator=(const DictationController&) = delete;

    State state() const { return state_; }
    const DictationDeps& deps() const { return deps_; }

    void setProcessor(Processor processor) { processor_ = std::move(processor); }
    void setSelectionRunner(SelectionRunner runner) { selectionRunner_ = std::move(runner); }

    // A gesture of the hotkey machine.
    void handle(HotkeyGesture::Action action, const std::optional<Uuid>& modeID);
    // A command of the URL scheme; `source` names the sending application.
    void handle(const URLCommand& command, const std::optional<std::string>& source);

    void start(const std::optional<Uuid>& modeOverride, bool byHotkey);
    void stop();
    void cancel(bool silent);
    void togglePause();
    // Whether the Escape key press was used.
    bool escapePressed();
    void switchMode(const Uuid& id);
    // The end of the processing road.
    void finishProcessing() { finishIdle(); }

    // An audio file as a 16 kHz mono clip, read on the caller's thread (see
    // AudioFileLoading::load for what it throws).
    static AudioClip loadAudioFile(const std::filesystem::path& file);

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

    bool isCurrent(const Uuid& sessionID) const;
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
};

} // namespace orvane
