/*
 * Runs the checks that go on while a recording is live, all on the main scheduler and all keyed to
 * a session ID, so a callback from an ended take does nothing. handleLevel feeds each level to the
 * overlay meter and drives the silence warning and the hands-free auto-stop from the recorder's
 * peak and trailing silence. watchAudio arms a one-shot timer that cancels a take with no samples,
 * and focusPass re-arms itself to compare the focus with the one at start. Live progress and
 * streaming updates are posted back to the main thread and merged by renderLivePreview into
 * settled and volatile overlay text.
 */
#include "app/dictation/DictationController.h"

// What the controller watches while a recording runs: levels and the
// no-audio and silence checks, the focus, the live decoding and the
// streaming preview.

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/dictation/AudioFileLoader.h"
#include "core/common/OrvaneError.h"
#include "core/diagnostics/Log.h"
#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"
#include "core/services/EngineCatalog.h"
#include "core/services/ModelChoice.h"
#include "core/settings/AppRule.h"
#include "core/text/LivePreviewComposer.h"

namespace orvane {

namespace {

// The silence check waits 2 s into the take; a peak below 0.01 then raises the warning, and a
// later level above 0.35 clears it.
constexpr double silenceCheckAfter = 2.0;
constexpr float silencePeak = 0.01f;
constexpr float warningClearLevel = 0.35f;
// Auto-stop needs 1.5 s elapsed and a take peak of at least 0.05, so a take with no speech yet
// never stops on its trailing silence.
constexpr double handsFreeEarliest = 1.5;
constexpr float handsFreePeak = 0.05f;
// A focus check slower than 0.15 s is logged when the watch ends and stretches the next interval
// fourfold.
constexpr double slowFocusCheck = 0.15;

// The empty return after the switch only covers a value outside the enum.
std::string focusWarningText(FocusContext::Drift drift)
{
    switch (drift) {
    case FocusContext::Drift::appChanged: return "Ты в другом приложении — текст не вставится";
    case FocusContext::Drift::windowChanged: return "Ты в другом окне — текст не вставится";
    case FocusContext::Drift::leftTextField: return "Курсор ушёл из поля — текст не вставится";
    }
    return {};
}

} // namespace

// ---- Watchdogs ----

void DictationController::handleLevel(float level)
{
    // Levels for a paused or ended session, or outside recording, are dropped, so the meter and
    // the checks only see live input.
    if (state_ != State::recording || !session_ || session_->paused)
        return;
    OverlayModel& model = overlay_.model();
    model.pushLevel(level);
    const double elapsed = main_.clock().now() - session_->startedAt;
    const auto stats = deps_.recorder->peakAndSilence();
    // Runs once per session on the first level after 2 s: a peak so far of 0.004 sets the warning,
    // a peak of 0.2 leaves it off for the rest of the take.
    if (!session_->silenceChecked && elapsed > silenceCheckAfter) {
        session_->silenceChecked = true;
        if (stats.peak < silencePeak)
            model.setSilenceWarning(true);
    }
    if (model.silenceWarning() && level > warningClearLevel)
        model.setSilenceWarning(false);
    const double limit = host_.settings().audio.handsFreeSilenceSeconds;
    // Worked: limit 2 s, elapsed 5 s, peak 0.3 and 2.1 s of trailing silence stop the take; a
    // limit of 0 turns auto-stop off.
    if (limit > 0 && elapsed > handsFreeEarliest && stats.peak >= handsFreePeak && stats.trailingSilence >= limit) {
        Log::info("Автостоп по тишине");
        stop();
    }
}

void DictationController::watchAudio(const Uuid& sessionID)
{
    // Cancelling first keeps one pending no-audio timer, so an earlier session's timer cannot fire
    // in this one.
    cancelTimer(audioWatchdog_);
    audioWatchdog_ = main_.after(noAudioTimeout, guarded([sessionID](DictationController& c) {
        c.audioWatchdog_.reset();
        if (!c.isCurrent(sessionID))
            return;
        // Any sample counts as audio; only a recorder that delivered nothing within noAudioTimeout
        // seconds cancels the take and shows the microphone error.
        if (c.deps_.recorder->sampleCount() != 0)
            return;
        Log::error("Микрофон не даёт звук " + std::to_string(static_cast<long long>(c.noAudioTimeout))
                + " с после начала записи — запись отменена",
            ReportPolicy::always);
        c.cancel(true);
        c.showError("Микрофон не даёт звук. Проверь его в Настройках → Звук или выбери другой.", false);
    }));
}

void DictationController::watchFocus(const FocusContext& atStart, const Uuid& sessionID)
{
    if (focusTimer_)
        endFocusWatch();
    // Without a pid at start there is nothing to compare against, so this take runs no focus
    // watch.
    if (!atStart.pid)
        return;
    worstFocusCheck_ = 0;
    focusTimer_ = main_.after(deps_.focusCheckSeconds,
        guarded([atStart, sessionID](DictationController& c) { c.focusPass(atStart, sessionID); }));
}

void DictationController::endFocusWatch()
{
    cancelTimer(focusTimer_);
    // Only a slow worst case is logged, in whole milliseconds: 0.23 s becomes 230 ms.
    if (worstFocusCheck_ > slowFocusCheck)
        Log::info("Проверка курсора во время записи медленная: до "
            + std::to_string(static_cast<long long>(worstFocusCheck_ * 1000)) + " мс");
    worstFocusCheck_ = 0;
}

void DictationController::focusPass(const FocusContext& atStart, const Uuid& sessionID)
{
    focusTimer_.reset();
    // A stale session ends the watch instead of re-arming it.
    if (!isCurrent(sessionID)) {
        endFocusWatch();
        return;
    }
    const double t0 = main_.clock().uptime();
    std::optional<FocusContext::Drift> drift;
    // In copy mode the focus is not read, so drift stays empty and any standing warning is cleared
    // below.
    if (session_->mode.outputKind() != Mode::Output::copy && deps_.focusNow) {
        const FocusContext current = deps_.focusNow();
        drift = atStart.drift(current);
    }
    const double elapsed = main_.clock().uptime() - t0;
    worstFocusCheck_ = std::max(worstFocusCheck_, elapsed);
    OverlayModel& model = overlay_.model();
    if (drift) {
        const std::string message = focusWarningText(*drift);
        // The overlay shakes only when the warning text changes, so a drift that persists shakes
        // once and a different drift kind shakes again.
        if (model.focusWarning() != message) {
            model.setShakes(model.shakes() + 1);
            model.setFocusWarning(message);
        }
    } else if (model.focusWarning()) {
        model.setFocusWarning(std::nullopt);
    }
    // Worked: with focusCheckSeconds 0.5, a pass taking 0.2 s schedules the next after 2 s, one
    // taking 0.1 s after 0.5 s.
    const double next = elapsed > slowFocusCheck ? deps_.focusCheckSeconds * 4 : deps_.focusCheckSeconds;
    focusTimer_
        = main_.after(next, guarded([atStart, sessionID](DictationController& c) { c.focusPass(atStart, sessionID); }));
}

// ---- Live decoding ----

DictationController::LiveSetup DictationController::liveSetupFor(
    const AppSettings& effective, const std::string& engineID) const
{
    const std::string model = ModelChoice::modelForEngine(effective, engineID);
    TranscriptionOptions options;
    // The language is normalised against what this engine and its chosen model support.
    options.language = EngineCatalog::languageSupport(engineID, model).normalized(effective.recognition.language);
    options.terms = effective.text.dictionary.terms();
    options.useVAD = effective.recognition.useVAD;
    return {engineID, options};
}

std::unique_ptr<LiveChunkedTranscription> DictationController::startLive(
    const AppSettings& settings, const Uuid& sessionID)
{
    auto live = host_.liveTranscription(settings);
    // Progress is only hooked when the live preview is shown; the transcription is returned either
    // way.
    if (live && settings.overlay.showLivePreview) {
        std::weak_ptr<DictationController*> weak = self_;
        Scheduler* main = &main_;
        live->setOnProgress([weak, main, sessionID](const LiveProgress& progress) {
            main->post([weak, sessionID, progress] {
                auto self = weak.lock();
                if (!self)
                    return;
                DictationController& c = **self;
                if (!c.isCurrent(sessionID))
                    return;
                c.livePreview_.accurate = progress;
                c.renderLivePreview();
            });
        });
    }
    return live;
}

void DictationController::renderLivePreview()
{
    OverlayModel& model = overlay_.model();
    const auto& quick = livePreview_.quick;
    const auto& accurate = livePreview_.accurate;
    // Quick text without timed pieces and with no accurate progress is shown as is; otherwise both
    // are merged.
    if (quick && quick->pieces.empty() && !accurate) {
        model.setLiveFinal(quick->settled);
        model.setLiveVolatile(quick->volatileText);
        return;
    }
    // Worked: an offset of 32000 samples becomes 2.0 s, lining the quick pieces up with the
    // accurate progress.
    const double offset = static_cast<double>(preview_->offset()) / DictationRecorder::sampleRate;
    const auto composed
        = LivePreviewComposer::compose(accurate, quick ? quick->pieces : std::vector<TimedText>{}, offset);
    model.setLiveFinal(composed.settled);
    model.setLiveVolatile(composed.volatileText);
}

// ---- Streaming preview ----

void DictationController::stopPreviewWorker()
{
    // Unfinished workers stay in the list, so this cleanup never waits on a blocked recogniser.
    std::erase_if(retiredWorkers_, [](const Worker& w) { return w.finished->load(); });
    if (previewWorker_) {
        previewWorker_->thread.request_stop();
        // The current worker is asked to stop and retired rather than joined, so the main thread
        // does not block on it.
        retiredWorkers_.push_back(std::move(*previewWorker_));
        previewWorker_.reset();
    }
}

void DictationController::startPreview(
    std::shared_ptr<StreamingTranscriptionEngine> engine, TranscriptionOptions options, const Uuid& sessionID)
{
    std::weak_ptr<DictationController*> weak = self_;
    Scheduler* main = &main_;
    auto feed = preview_;
    // The blocking part: start the recogniser, then pass each update to the
    // main thread, where only the same, still recording dictation takes it.
    auto work = [weak, main, feed, engine, options, sessionID](std::stop_token stop) {
        std::shared_ptr<StreamingTranscriptionSession> stream;
        try {
            // A throw or a null stream ends the worker without touching the controller.
            stream = engine->startStreaming(options, stop);
        } catch (...) {
            return;
        }
        if (!stream)
            return;
        main->post([weak, feed, stream, sessionID] {
            auto self = weak.lock();
            // A stream that arrives after its session ended is cancelled rather than attached.
            if (!self || !(*self)->isCurrent(sessionID)) {
                stream->cancel();
                return;
            }
            feed->attach(stream);
        });
        try {
            // Reads until the stream ends or stop is requested; an exception ends the loop
            // quietly.
            while (auto update = stream->updates().next(stop)) {
                main->post([weak, sessionID, update = std::move(*update)] {
                    auto self = weak.lock();
                    if (!self || !(*self)->isCurrent(sessionID))
                        return;
                    (*self)->livePreview_.quick = update;
                    (*self)->renderLivePreview();
                });
            }
        } catch (...) {
        }
    };
    stopPreviewWorker();
    // With runPreview set, it runs the work and no worker is tracked here.
    if (deps_.runPreview) {
        deps_.runPreview(std::move(work));
        return;
    }
    // The finished flag is shared with the thread so stopPreviewWorker can drop this worker once
    // it is done.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    previewWorker_ = Worker{std::jthread([work = std::move(work), finished](std::stop_token stop) {
                                work(stop);
                                finished->store(true);
                            }),
        finished};
}

} // namespace orvane
