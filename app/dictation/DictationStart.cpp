/*
 * Turns a press into the start of a dictation, or into a stop while recording, and ignores it
 * while an earlier take is processed. start builds the session and resolves its mode from the
 * override and the focused app; with microphone permission it starts the recorder early on the
 * audio queue, before the mode is known, and undoes that when the mode works on a selection. It
 * then switches to recording, fills the overlay and arms the audio and focus watches and the live
 * and streaming previews. reveal and quiet show the pill, play the start sound and quiet playback
 * after delays, each checking the session ID first.
 */
#include "app/dictation/DictationController.h"

// The start of a dictation: the press read as a start (or a stop), the
// session with its mode and focus, the microphone opened early, the recorder
// started, and the pill, the start sound and the quieted playback that follow.

#include "app/dictation/UserErrorText.h"
#include "core/diagnostics/Log.h"
#include "core/queries/SettingsQueries.h"
#include "platform/SystemPermission.h"

namespace orvane {

void DictationController::start(const std::optional<Uuid>& modeOverride, bool byHotkey)
{
    if (state_ == State::processing) {
        Log::info("Нажатие во время обработки прошлой записи — пропущено");
        host_.resetGesture();
        return;
    }
    if (state_ == State::recording) {
        stop();
        return;
    }
    if (deps_.corrections)
        deps_.corrections->stop();
    // The press time is read on the uptime clock before anything else and handed to the recorder.
    const double pressedAt = main_.clock().uptime();
    const AppSettings settings = host_.settings();
    const Uuid sessionID = Uuid::random();
    host_.refreshPermissions();
    const MicrophonePermission mic = host_.microphonePermission();

    std::optional<Mode> explicitMode;
    if (modeOverride)
        explicitMode = SettingsQueries::mode(settings, *modeOverride);
    bool earlyStarted = false;
    // The microphone starts before focus and mode are read, unless an explicit mode already works
    // on a selection; a selection mode found later from the focus is handled by aborting.
    if (mic == MicrophonePermission::granted
        && (!explicitMode || explicitMode->inputKind() != Mode::Input::selection)) {
        startMicrophoneEarly(sessionID, settings, pressedAt);
        earlyStarted = true;
    }

    const FocusContext focus = deps_.focus ? deps_.focus() : FocusContext{};
    Session session{sessionID, main_.clock().now(), focus,
        SettingsQueries::modeForDictation(settings, modeOverride, focus.bundleID, focus.browserURL)};

    // A selection mode records nothing: the early microphone is cancelled and the mode runs on the
    // selected text.
    if (session.mode.input == Mode::Input::selection) {
        if (earlyStarted)
            abortEarlyMicrophone();
        host_.resetGesture();
        if (selectionRunner_)
            selectionRunner_(session.mode, focus);
        else
            runOnSelection(session.mode, focus);
        return;
    }

    if (mic != MicrophonePermission::granted) {
        host_.resetGesture();
        // Only an undetermined permission prompts the system; either way the error card is shown.
        if (mic == MicrophonePermission::notDetermined)
            host_.requestMicrophonePermission();
        // Nothing to grant on this desktop: the card says what to plug in and where to choose it.
        showError("Нет доступа к микрофону. " + SystemPermissions::help(SystemPermission::microphone).detail, false);
        return;
    }

    const AppSettings effective = SettingsQueries::effective(settings, session.mode);
    // State changes only after every early return, so a refused start leaves the controller idle.
    session_ = session;
    state_ = State::recording;
    pending_->suspend();
    lastFailedRecordID_.reset();

    OverlayModel& model = overlay_.model();
    model.resetForRecording();
    model.setModeName(session.mode.usesLLM() ? session.mode.name : std::string());
    std::vector<OverlayModel::ModeChoice> choices;
    // Selection modes are left out of the overlay's choices.
    for (const Mode& mode : settings.modes.list)
        if (mode.inputKind() != Mode::Input::selection)
            choices.push_back({mode.id, mode.name});
    model.setModeChoices(std::move(choices));
    model.setCurrentModeID(session.mode.id);
    model.setPreviewLines(static_cast<int>(effective.overlay.previewLines));

    std::shared_ptr<StreamingTranscriptionEngine> streaming;
    if (effective.overlay.showLivePreview)
        streaming = host_.streamingEngine(effective);

    overlay_.setAnchor(focus, effective.overlay.anchor);

    const bool loneModifier = effective.hotkeys.main.modifierKey.has_value();
    // The pill waits lonePressRevealDelay only for a hotkey press of a lone modifier without a
    // mode override; every other start shows at once.
    const double delay = byHotkey && loneModifier && !modeOverride ? lonePressRevealDelay : 0.0;
    reveal(delay, effective);

    watchAudio(sessionID);
    watchFocus(focus, sessionID);

    livePreview_ = {};
    liveSetup_ = liveSetupFor(effective, effective.recognition.activeEngineID);
    liveFeed_->attach(startLive(effective, sessionID));

    if (streaming) {
        const std::string engineID = streaming->id();
        // The streaming preview gets options built for its own engine, whose language support can
        // differ from the active engine's.
        startPreview(streaming, liveSetupFor(effective, engineID).options, sessionID);
    }

    Log::info("Запись начата · приложение: " + focus.appName.value_or("?") + " · режим: " + session.mode.name);
}

void DictationController::startMicrophoneEarly(const Uuid& sessionID, const AppSettings& settings, double pressedAt)
{
    const auto uid = host_.effectiveInputUID();
    // The boost applies to the effective input device before recording starts.
    if (settings.audio.boostMic && deps_.effects)
        deps_.effects->boostInput(uid, static_cast<float>(settings.audio.boostTarget));
    liveFeed_->begin();
    preview_->reset();
    // The backup WAV is named by the session ID, the name audioIDOf reads back when a record is
    // reprocessed.
    const auto backup = host_.historyAudioDirectory() / (sessionID.string() + ".wav");
    deps_.audioQueue->async([recorder = deps_.recorder, uid, backup, pressedAt, sessionID, this] {
        try {
            recorder->start(uid, backup, pressedAt);
        } catch (...) {
            // A start failure is described on the audio queue and reported on the main thread only
            // while its session is still current.
            const std::string reason = userErrorText(std::current_exception());
            const std::string described = Log::describe(std::current_exception());
            main_.post(guarded([reason, described, sessionID](DictationController& c) {
                if (!c.isCurrent(sessionID))
                    return;
                Log::error("Запись не началась: " + described, ReportPolicy::always);
                c.recordingFailedToStart(reason, sessionID);
            }));
        }
    });
}

void DictationController::abortEarlyMicrophone()
{
    // The cancel runs on the audio queue and is waited for, so the recorder is stopped before the
    // selection mode runs.
    deps_.audioQueue->sync([recorder = deps_.recorder] { recorder->cancel(); });
    if (auto live = liveFeed_->detach())
        live->cancel();
    if (deps_.effects)
        deps_.effects->restoreAll();
}

void DictationController::recordingFailedToStart(const std::string& reason, const Uuid& sessionID)
{
    // A failure for a session that already ended is ignored.
    if (!isCurrent(sessionID))
        return;
    endRecordingAudio();
    finishIdle();
    showError("Не удалось начать запись: " + reason, false);
}

void DictationController::reveal(double delay, const AppSettings& effective)
{
    // One reveal timer at a time: a new reveal replaces the old one, and the quiet step reuses
    // this timer, so cancelling it also drops a pending quiet.
    cancelTimer(revealTimer_);
    const Uuid sessionID = session_->id;
    revealTimer_ = main_.after(delay, guarded([effective, sessionID](DictationController& c) {
        c.revealTimer_.reset();
        if (!c.isCurrent(sessionID))
            return;
        c.overlay_.update(OverlayModel::Phase::recording);
        const PlaybackAction action = effective.audio.playback;
        if (effective.general.playSounds) {
            c.playSound("Tink", effective);
            // With sounds on and playback to be lowered or muted, quieting comes
            // quietAfterSoundDelay after the start sound; otherwise playback is quieted at once.
            if (action == PlaybackAction::lower || action == PlaybackAction::mute) {
                c.revealTimer_ = c.main_.after(quietAfterSoundDelay,
                    c.guarded([effective, sessionID](DictationController& c2) { c2.quiet(effective, sessionID); }));
                return;
            }
        }
        c.quiet(effective, sessionID);
    }));
}

void DictationController::quiet(const AppSettings& effective, const Uuid& sessionID)
{
    // The timer is cleared before the session check, since this call is its last step.
    revealTimer_.reset();
    if (!isCurrent(sessionID))
        return;
    if (deps_.effects)
        deps_.effects->quietPlayback(effective.audio.playback);
}

} // namespace orvane
