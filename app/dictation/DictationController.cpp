/*
 * Drives a dictation from a hotkey or URL command through recording and processing back to idle,
 * and wires the recorder, overlay and pending-text controller to it. Every callback given to
 * another object goes through `guarded` or a weak pointer to `self_`. Once the destructor resets
 * `self_`, late calls do nothing. Recorder commands go through the audio queue, synchronously
 * where the result is needed before the controller goes on. `stop` hands a long enough take to
 * processing and drops a too-short one. Stopping, cancelling and abandoning share
 * `endRecordingAudio` and `finishIdle`, which undo the recording's side effects and clear the
 * session.
 */
#include "app/dictation/DictationController.h"

#include <cstdio>
#include <filesystem>

#include "app/dictation/AudioFileLoader.h"
#include "core/diagnostics/Log.h"
#include "core/queries/SettingsQueries.h"
#include "core/text/LivePreviewComposer.h"

namespace orvane {

namespace {

// Stand-ins for a bundle without an inserter or a clipboard: nothing is
// inserted (the text waits as pending text) and nothing is copied.
class NoInserter final : public TextInserting {
public:
    explicit NoInserter(Scheduler& main)
        : main_(main)
    {
    }
    void insert(std::string, const std::optional<FocusContext>&, const InsertionOptions&, bool, Done done) override
    {
        // The failure is posted rather than called, so `done` never runs inside the `insert` call
        // itself.
        main_.post([done = std::move(done)] { done(InsertionOutcome::failed("Вставка текста недоступна")); });
    }

private:
    Scheduler& main_;
};

class NoClipboard final : public Clipboard {
public:
    Snapshot snapshot() override { return {}; }
    void restore(const Snapshot&) override { }
    std::uint64_t writeTransient(const std::string&) override { return 0; }
    std::uint64_t writeText(const std::string&) override { return 0; }
    std::uint64_t changeCount() const override { return 0; }
    bool wasFetched() const override { return false; }
    std::optional<std::string> text() const override { return std::nullopt; }
};

// The gaps are filled before PendingTextController is built, because it is given `*deps_.inserter`
// and `*deps_.clipboard` and needs both present.
DictationDeps completed(DictationDeps deps, Scheduler& main)
{
    if (!deps.inserter)
        deps.inserter = std::make_shared<NoInserter>(main);
    if (!deps.clipboard)
        deps.clipboard = std::make_shared<NoClipboard>();
    return deps;
}

} // namespace

// The controller as the URL-command handling sees it.
class DictationController::URLTarget final : public URLCommandTarget {
public:
    explicit URLTarget(DictationController& c)
        : c_(c)
    {
    }
    // Each method forwards to the controller, so state and settings are read fresh on every call.
    DictationState state() const override { return c_.state_; }
    AppSettings settings() const override { return c_.host_.settings(); }
    void stop() override { c_.stop(); }
    void togglePause() override { c_.togglePause(); }
    void cancel(bool silent) override { c_.cancel(silent); }
    void switchMode(const Uuid& id) override { c_.switchMode(id); }
    void start(std::optional<Uuid> mode, bool byHotkey) override { c_.start(mode, byHotkey); }
    void showError(const std::string& text, bool canRetry) override { c_.showError(text, canRetry); }
    void showMessage(const std::string& text) override { c_.overlay_.model().setMessage(text); }
    void activateApplication() override { c_.host_.activateApplication(); }
    void openWindow(const std::string& identifier) override { c_.host_.openWindow(identifier); }

private:
    DictationController& c_;
};

// `pending_` is built last, from the completed `deps_` and from pendingHost(), which captures weak
// copies of `self_`.
DictationController::DictationController(
    DictationHost& host, OverlayPresenting& overlay, DictationDeps deps, Scheduler& main)
    : host_(host)
    , overlay_(overlay)
    , deps_(completed(std::move(deps), main))
    , main_(main)
    , self_(std::make_shared<DictationController*>(this))
    , pending_(std::make_unique<PendingTextController>(
          pendingHost(), overlay, *deps_.inserter, *deps_.clipboard, deps_.focus, main))
{
    // Each level is posted to the main scheduler and dropped once the controller is gone.
    deps_.recorder->setOnLevel(
        [this](float level) { main_.post(guarded([level](DictationController& c) { c.handleLevel(level); })); });
    // Samples go straight to the preview and the live feed without the main scheduler; the lambda
    // holds copies of those pointers, not `this`.
    deps_.recorder->setOnSamples([preview = preview_, live = liveFeed_](const std::vector<float>& samples) {
        preview->feed(samples);
        live->feed(samples);
    });
    deps_.recorder->setOnDeviceChange([this](bool survived) {
        main_.post(guarded([survived](DictationController& c) {
            // A device change that arrives after the recording has ended is ignored.
            if (c.state_ != State::recording)
                return;
            if (survived) {
                c.overlay_.model().setMessage("Микрофон сменился — запись продолжается");
            } else {
                Log::error("Микрофон пропал во время записи — обрабатываю записанное", ReportPolicy::always);
                // Losing the microphone stops the take, so what was already recorded is still
                // processed.
                c.stop();
            }
        }));
    });

    OverlayModel& model = overlay_.model();
    model.setOnCancel(guarded([](DictationController& c) { c.cancel(false); }));
    model.setOnConfirm(guarded([](DictationController& c) { c.stop(); }));
    model.setOnPauseToggle(guarded([](DictationController& c) { c.togglePause(); }));
    // Mode selection passes an argument, which `guarded` tasks cannot take, so it uses the weak
    // pointer directly.
    std::weak_ptr<DictationController*> weak = self_;
    model.setOnSelectMode([weak](const Uuid& id) {
        if (auto self = weak.lock())
            (*self)->switchMode(id);
    });
    model.setOnLearn(guarded([](DictationController& c) { c.acceptLearned(); }));
    model.setOnDismiss(guarded([](DictationController& c) { c.dismiss(); }));
    // Reports not idle once the controller is gone.
    pending_->isIdle = [weak] {
        auto self = weak.lock();
        return self && (*self)->state_ == State::idle;
    };
    // Text inserted from the pending text becomes the last final text, with the AI and rewrite
    // markers cleared.
    pending_->onInserted = [weak](const std::string& text) {
        if (auto self = weak.lock()) {
            (*self)->lastFinalText_ = text;
            (*self)->lastUsedAI_ = false;
            (*self)->lastRewrite_.reset();
        }
    };
    model.setOnCopy(guarded([](DictationController& c) { c.pending_->copy(); }));
    model.setOnInsert(guarded([](DictationController& c) { c.pending_->insert(); }));
    model.setOnRetry(guarded([](DictationController& c) { c.retryLast(); }));
}

DictationController::~DictationController()
{
    // `self_` is reset first, so any guarded task already posted finds no controller when it runs.
    self_.reset();
    processing_.request_stop();
    stopPreviewWorker();
    retiredWorkers_.clear(); // each thread is asked to stop, then joined
    for (auto* timer : {&revealTimer_, &audioWatchdog_, &focusTimer_})
        cancelTimer(*timer);
    // The level and device callbacks capture `this`, so they are cleared; the samples callback
    // holds no reference to the controller.
    deps_.recorder->setOnLevel(nullptr);
    deps_.recorder->setOnDeviceChange(nullptr);
}

PendingTextController::Host DictationController::pendingHost()
{
    PendingTextController::Host host;
    host.settings = [&h = host_] { return h.settings(); };
    std::weak_ptr<DictationController*> weak = self_;
    host.markInserted = [weak](const Uuid& id, const std::optional<std::string>& appName,
                            const std::optional<std::string>& bundleID) {
        auto self = weak.lock();
        if (!self)
            return;
        DictationController& c = **self;
        HistoryStore* store = &c.host_.history();
        // The history store is updated on the history queue; the task captures the store's
        // pointer, not the controller.
        c.deps_.historyQueue->async([store, id, appName, bundleID] { store->markInserted(id, appName, bundleID); });
        c.refreshRecent();
    };
    host.playSound = deps_.playSound;
    return host;
}

Task DictationController::guarded(std::function<void(DictationController&)> work)
{
    std::weak_ptr<DictationController*> weak = self_;
    // The task does nothing when the controller is gone or `work` is empty.
    return [weak, work = std::move(work)] {
        if (auto self = weak.lock(); self && work)
            work(**self);
    };
}

bool DictationController::isCurrent(const Uuid& sessionID) const
{
    // An id from an earlier or ended take doesn't match, so late results for it are ignored.
    return state_ == State::recording && session_ && session_->id == sessionID;
}

void DictationController::cancelTimer(std::optional<Scheduler::TimerId>& timer)
{
    if (timer)
        main_.cancel(*timer);
    timer.reset();
}

void DictationController::playSound(std::string_view name, const AppSettings& settings)
{
    if (settings.general.playSounds && deps_.playSound)
        deps_.playSound(name, soundVolume);
}

AudioClip DictationController::loadAudioFile(const std::filesystem::path& file, std::stop_token stop)
{
    return AudioFileLoading::load(file, std::move(stop));
}

// ---- Gestures and commands ----

void DictationController::handle(HotkeyGesture::Action action, const std::optional<Uuid>& modeID)
{
    using Action = HotkeyGesture::Action;
    switch (action) {
    case Action::none: return;
    case Action::start: start(modeID, true); return;
    case Action::stop: stop(); return;
    case Action::cancel:
        if (state_ != State::recording)
            return;
        // Synchronous, so the recorder has cancelled before the sound settings are restored and
        // the state goes back to idle.
        deps_.audioQueue->sync([recorder = deps_.recorder] { recorder->cancel(); });
        endRecordingAudio();
        finishIdle();
        overlay_.hide();
        Log::info("Запись отменена");
        return;
    case Action::stopIfSpoken: {
        if (state_ != State::recording)
            return;
        // At a rate of 16,000 Hz, 8,000 samples give 0.5 s, which is compared with
        // minimumClipSeconds.
        const double seconds = static_cast<double>(deps_.recorder->sampleCount()) / DictationRecorder::sampleRate;
        if (seconds < minimumClipSeconds) {
            Log::info("Клавишу отпустили, а звука в записи ещё нет — запись продолжается, остановка следующим "
                      "нажатием");
            // The key's release leaves the take running; the host is told so that the next press
            // stops it.
            host_.setGestureRecordingWithoutPress();
        } else {
            stop();
        }
        return;
    }
    }
}

void DictationController::handle(const URLCommand& command, const std::optional<std::string>& source)
{
    URLTarget target(*this);
    URLCommandHandling::handle(target, command, source);
}

void DictationController::resumeFailed(const std::string& reason, const Uuid& sessionID)
{
    if (!isCurrent(sessionID))
        return;
    Log::error(
        "Не удалось продолжить запись после паузы: " + reason + " — обрабатываю записанное", ReportPolicy::always);
    stop();
}

void DictationController::showError(const std::string& text, bool canRetry)
{
    OverlayModel& model = overlay_.model();
    // The anchor is set only when the overlay is hidden; an overlay already on screen stays where
    // it is.
    if (model.phase() == OverlayModel::Phase::hidden)
        overlay_.setAnchor(
            session_ ? std::optional<FocusContext>(session_->context) : std::nullopt, host_.settings().overlay.anchor);
    model.setMessage(text);
    model.setPendingText(std::nullopt);
    model.setCanInsert(false);
    model.setCanRetry(canRetry);
    model.setLearnWords({});
    overlay_.update(OverlayModel::Phase::error);
    // An error that can't be retried hides after 5 seconds; a retryable one stays until the user
    // acts on it.
    if (!canRetry)
        overlay_.hide(5.0);
}

// ---- Stop, cancel, pause, escape, mode switch ----

void DictationController::stop()
{
    if (state_ != State::recording || !session_)
        return;
    AudioClip clip;
    // Synchronous: the clip must be in hand before the length check.
    deps_.audioQueue->sync([&clip, recorder = deps_.recorder] { clip = recorder->stop(); });
    // The live transcription is detached before endRecordingAudio, so it is handed to the job
    // instead of being cancelled there.
    std::shared_ptr<LiveChunkedTranscription> live = liveFeed_->detach();
    endRecordingAudio();
    playSound("Pop", host_.settings());
    // A copy, because finishIdle resets `session_` on the short path.
    const Session session = *session_;
    if (clip.duration() >= minimumClipSeconds) {
        state_ = State::processing;
        pending_->suspend();
        Job job{std::move(clip), session.context, session.mode, session.id, session.id, true, std::nullopt, live,
            std::nullopt};
        if (!processor_) {
            startProcessing(std::move(job));
        } else {
            // A fresh stop source, so that a stop requested for earlier processing does not carry
            // over to this job.
            processing_ = std::stop_source();
            main_.post(guarded([job = std::move(job), stop = processing_.get_token()](DictationController& c) mutable {
                if (c.processor_)
                    c.processor_(std::move(job), stop);
            }));
        }
        return;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", clip.duration());
    Log::info(std::string("Слишком короткая запись (") + seconds + " с) — пропуск");
    std::error_code ignored;
    // The too-short take's history WAV, named after the session id, is removed; an error, a
    // missing file among them, is ignored.
    std::filesystem::remove(host_.historyAudioDirectory() / (session.id.string() + ".wav"), ignored);
    if (live)
        live->cancel();
    finishIdle();
    overlay_.hide();
}

void DictationController::cancel(bool silent)
{
    if (state_ != State::recording)
        return;
    deps_.audioQueue->sync([recorder = deps_.recorder] { recorder->cancel(); });
    endRecordingAudio();
    if (!silent)
        playSound("Bottle", host_.settings());
    finishIdle();
    overlay_.hide();
    Log::info("Запись отменена");
}

void DictationController::abandonProcessing()
{
    if (state_ != State::processing)
        return;
    // finishIdle then replaces `processing_`; tokens already handed out keep the stop state.
    processing_.request_stop();
    overlay_.hide();
    finishIdle();
}

void DictationController::togglePause()
{
    if (state_ != State::recording || !session_)
        return;
    if (!session_->paused) {
        // Pausing is synchronous, but resuming below is queued: a resume that fails is reported
        // later through resumeFailed.
        deps_.audioQueue->sync([recorder = deps_.recorder] { recorder->pause(); });
        session_->paused = true;
        overlay_.model().pause();
        Log::info("Запись на паузе");
        return;
    }
    const Uuid sessionID = session_->id;
    deps_.audioQueue->async([this, recorder = deps_.recorder, sessionID] {
        try {
            recorder->resume();
        } catch (...) {
            const std::string described = Log::describe(std::current_exception());
            // The session id goes with the failure, so a failure reported after this take has
            // ended is ignored.
            main_.post(
                guarded([described, sessionID](DictationController& c) { c.resumeFailed(described, sessionID); }));
        }
    });
    session_->paused = false;
    overlay_.model().resume();
    Log::info("Запись продолжена");
}

bool DictationController::escapePressed()
{
    switch (state_) {
    case State::idle: return false;
    // The cancel is posted rather than run now; returning true marks the key as used.
    case State::recording: main_.post(guarded([](DictationController& c) { c.cancel(false); })); return true;
    // Only a stop is requested; the state changes when processing notices it.
    case State::processing: processing_.request_stop(); return true;
    }
    return false;
}

void DictationController::switchMode(const Uuid& id)
{
    if (state_ != State::recording || !session_ || session_->mode.id == id)
        return;
    const AppSettings settings = host_.settings();
    const auto mode = SettingsQueries::mode(settings, id);
    // Unknown modes and modes that take a selection as input can't be switched to during a
    // recording.
    if (!mode || mode->inputKind() == Mode::Input::selection)
        return;
    session_->mode = *mode;
    OverlayModel& model = overlay_.model();
    model.setCurrentModeID(id);
    // The overlay names the mode only when it uses an LLM.
    model.setModeName(mode->usesLLM() ? mode->name : std::string());

    const AppSettings effective = SettingsQueries::effective(settings, *mode);
    LiveSetup next = liveSetupFor(effective, effective.recognition.activeEngineID);
    // The live transcription restarts only when the new setup differs from the current one, or
    // when none is set.
    if (!liveSetup_ || next != *liveSetup_) {
        liveSetup_ = next;
        auto replacement = startLive(effective, session_->id);
        auto swap = liveFeed_->beginSwitch(std::move(replacement));
        if (swap.old)
            swap.old->cancel();
        // The take is read on the audio queue, outside the feed's lock.
        deps_.audioQueue->async([recorder = deps_.recorder, feed = liveFeed_] {
            // The new transcription is given the whole take so far, so it picks up from the start
            // of the recording.
            const std::vector<float> take = recorder->currentSamples();
            feed->completeSwitch(take);
        });
        // The accurate preview came from the old setup, so it is cleared and the preview is drawn
        // again.
        livePreview_.accurate.reset();
        renderLivePreview();
    }
    Log::info("Режим сменён во время записи: " + mode->name);
}

void DictationController::endRecordingAudio()
{
    cancelTimer(revealTimer_);
    cancelTimer(audioWatchdog_);
    if (auto stream = preview_->take())
        stream->cancel();
    stopPreviewWorker();
    if (auto live = liveFeed_->detach())
        live->cancel();
    // Sound changes made for the recording are undone whenever the recording audio ends.
    if (deps_.effects)
        deps_.effects->restoreAll();
    host_.resetGesture();
}

void DictationController::finishIdle()
{
    // appBecameIdle is called only on a real change of state, not for repeated calls.
    const bool wasIdle = state_ == State::idle;
    state_ = State::idle;
    if (!wasIdle)
        host_.appBecameIdle();
    session_.reset();
    processing_ = std::stop_source(); // dropped, not stopped
    // Each return to idle gets a new run number.
    ++runID_;
    if (pending_->hasWaiting())
        pending_->bringBackLater(0.5);
    // Exchanged before the call, so the callback runs at most once and can set a new one without
    // it being cleared.
    if (auto ended = std::exchange(onRunEnded_, nullptr))
        ended();
}

} // namespace orvane
