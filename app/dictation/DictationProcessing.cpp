// The processing road of one dictation: from a stopped recording (or a stored
// one being recognised again) to text in the user's application, pending
// text, a notice or an error, and a history record, on every path back to
// idle. The blocking steps (writing the recording, recognition, the text
// steps) run off the main thread; each comes back on the main thread only
// while its run is still the current one.

#include <cmath>
#include <cstdio>

#include "app/dictation/DictationController.h"
#include "app/dictation/RecordingFiles.h"
#include "core/diagnostics/Log.h"
#include "core/engine/AudioDSP.h"
#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"
#include "core/text/DictionaryLearning.h"

namespace orvane {

namespace {

// Two decimals for the finishing log line; for example, 1.234 seconds becomes "1.23".
std::string twoDecimals(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

bool isBlank(const std::string& text)
{
    // Empty text, or text of only spaces, tabs and line breaks such as "  \n", counts as blank.
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The warning of the road: the recognition's, then the last text issue's,
// those present joined by " · ".
std::optional<std::string> joinWarnings(
    const std::optional<std::string>& transcription, const std::vector<TextIssue>& issues)
{
    // Only the last text issue is used: issues [a, b] with recognition warning w give "w ·
    // text(b)".
    std::optional<std::string> fromSteps;
    if (!issues.empty())
        fromSteps = CoreTexts::text(issues.back());
    if (transcription && fromSteps)
        return *transcription + " · " + *fromSteps;
    // With one of the two present, that one is returned; with neither, none.
    return transcription ? transcription : fromSteps;
}

} // namespace

// What one processing run carries from step to step; the callbacks share it by shared_ptr, so each
// step sees what the earlier ones filled in.
struct DictationController::Run {
    std::uint64_t id = 0;
    Job job;
    AppSettings settings;
    AudioClip clip; // trimmed when the settings ask for it
    Date start = 0;
    // Made in afterTranscription; every later step dereferences it.
    std::optional<HistoryDraft> draft;
    Transcript transcript;
    std::optional<std::string> transcriptionWarning;
    StepPipeline::Result result;
    // Recognition and text-step warnings joined; shown after an insertion and saved with the
    // record.
    std::optional<std::string> warning;
    // raw is the text before any language-model step, final the text after all steps.
    std::string raw;
    std::string final;
};

// ---- Running work off the main thread ----

void DictationController::runWork(std::function<void()> work)
{
    // An injected runner takes all road work; otherwise one lazily created serial queue keeps the
    // pieces in order.
    if (deps_.runWork) {
        deps_.runWork(std::move(work));
        return;
    }
    if (!worker_)
        worker_ = std::make_unique<SerialQueue>("orvane.processing");
    worker_->post(std::move(work));
}

std::uint64_t DictationController::beginRun()
{
    // A fresh stop source per run, so a stop asked of an earlier run does not carry over; the new
    // id makes every late step of earlier runs fail isRunCurrent.
    processing_ = std::stop_source();
    return ++runID_;
}

// ---- The road ----

void DictationController::startProcessing(Job job)
{
    // The job is processed in a later main-thread turn, and only if no other run began in between
    // and the state is still processing.
    const std::uint64_t id = beginRun();
    main_.post(guarded([job = std::move(job), id](DictationController& c) mutable {
        if (c.isRunCurrent(id))
            c.process(std::move(job));
    }));
}

void DictationController::process(Job job)
{
    auto run = std::make_shared<Run>();
    run->id = runID_;
    // The job's mode is merged into the settings read now; these settings serve every later step
    // of the run.
    run->settings = SettingsQueries::effective(host_.settings(), job.mode);
    run->start = main_.clock().now();
    // The trimmed clip is used for the speech check and recognition; the untrimmed job clip is
    // what gets written to disk and given to live recognition.
    run->clip = run->settings.audio.trimSilence ? AudioDSP::trimSilence(job.clip, trimMarginSeconds) : job.clip;
    run->job = std::move(job);
    const Job& j = run->job;
    const auto file = RecordingFiles::fileFor(host_.historyAudioDirectory(), j.audioID);

    // A clip without speech ends the run here, on the main thread, with nothing written or
    // recognised.
    if (!RecordingFiles::hasSpeech(run->clip)) {
        if (j.live)
            j.live->cancel();
        // The audio of a new dictation is kept with a record of its own, so
        // that a take wrongly judged silent can still be recognised again.
        if (!j.isRerun()) {
            HistoryDraft draft(j, run->start);
            save(draft, {"", "", run->settings.recognition.activeEngineID, false, std::string("Не слышно речи"), true});
        }
        // Shown for a re-run too, though no record is saved for one.
        showNotice("Не слышно речи. Проверь микрофон в настройках → Звук.", noSpeechNoticeSeconds);
        finishIdle();
        return;
    }

    // The write runs off the main thread; a failure is only logged, once per launch, and
    // recognition goes on with the clip in memory.
    offMain<std::optional<std::string>>(
        run->id, [clip = j.clip, file] { return RecordingFiles::write(clip, file); },
        [run, file](DictationController& c, std::optional<std::string> failure) {
            if (failure)
                Log::error("Не удалось записать аудио " + file.filename().string() + ": " + *failure,
                    ReportPolicy::oncePerLaunch);
            c.afterAudioWritten(run);
        });
}

void DictationController::afterAudioWritten(std::shared_ptr<Run> run)
{
    const Job& j = run->job;
    // With a live recogniser, the full untrimmed samples go along as liveRecording.
    Recognition request{run->clip, run->settings, j.engineOverride, j.live, std::nullopt};
    if (j.live)
        request.liveRecording = j.clip.samples;
    transcribe(run->id, std::move(request), [run](DictationController& c, TranscriptionStep::Outcome outcome) {
        c.afterTranscription(run, std::move(outcome));
    });
}

void DictationController::transcribe(std::uint64_t runID, Recognition request,
    std::function<void(DictationController&, TranscriptionStep::Outcome)> then)
{
    std::weak_ptr<DictationController*> weak = self_;
    Scheduler& main = main_;
    // onEngine may come from any thread, so it posts to the main thread and shows the engine only
    // while the run is current.
    auto onEngine = [weak, &main, runID](const std::string& engineID) {
        main.post([weak, runID, engineID] {
            if (auto self = weak.lock(); self && (*self)->isRunCurrent(runID))
                (*self)->showTranscribing(engineID);
        });
    };
    offMain<TranscriptionStep::Outcome>(
        runID,
        [transcriber = transcriber_, request = std::move(request), onEngine, stop = stopToken()]() mutable {
            // With no transcriber set, the run fails as no speech, naming the override or else the
            // active engine.
            if (!transcriber)
                return TranscriptionStep::Outcome(TranscriptionStep::Failed{TranscriptionStep::noSpeech,
                    request.engineOverride.value_or(request.settings.recognition.activeEngineID)});
            return transcriber(std::move(request.clip), request.settings, request.engineOverride,
                std::move(request.live), std::move(request.liveRecording), onEngine, stop);
        },
        std::move(then));
}

void DictationController::afterTranscription(std::shared_ptr<Run> run, TranscriptionStep::Outcome outcome)
{
    const Job& j = run->job;
    run->draft.emplace(j, run->start);
    // A re-run whose record named no file of this id wrote a new one; when
    // nothing is stored, no record will ever name it.
    const bool newFileOfRerun = j.isRerun() && j.existing->audioFile != run->draft->audioFileName();
    const auto file = RecordingFiles::fileFor(host_.historyAudioDirectory(), j.audioID);
    // Recognised text goes on to the mode's text steps, with the context's application name when
    // there is a context.
    if (auto* text = std::get_if<TranscriptionStep::Text>(&outcome)) {
        run->transcript = text->transcript;
        run->transcriptionWarning = text->warning;
        runSteps(run->id, text->transcript.text, j.mode, j.context ? j.context->appName : std::nullopt, run->settings,
            [run](DictationController& c, StepPipeline::Result result) { c.afterTextSteps(run, std::move(result)); });
        return;
    }
    if (auto* rejected = std::get_if<TranscriptionStep::Rejected>(&outcome)) {
        // A rejected new dictation is saved with its raw text and reason; a rejected re-run leaves
        // its record as it was and only drops a file it wrote new.
        if (!j.isRerun())
            save(*run->draft,
                {rejected->raw.text, "", rejected->raw.engineID, false, "Отброшено: " + rejected->reason, true});
        else if (newFileOfRerun)
            RecordingFiles::remove(file);
        showNotice("Ничего не вставлено: " + rejected->reason + ".", rejectedNoticeSeconds);
        finishIdle();
        return;
    }
    // A failure is saved and remembered for retryLast; the error offers retry only when the job
    // inserts.
    if (auto* failed = std::get_if<TranscriptionStep::Failed>(&outcome)) {
        if (!j.isRerun()) {
            save(*run->draft, {"", "", failed->engineID, false, failed->message, true});
            lastFailedRecordID_ = j.recordID;
        } else if (newFileOfRerun) {
            RecordingFiles::remove(file);
        }
        showError(failed->message, j.insert);
        playSound("Basso", run->settings);
        finishIdle();
        return;
    }
    // Any other outcome (cancelled) removes the recording and ends with the pill hidden.
    discardCancelled(j);
    overlay_.hide();
    finishIdle();
}

void DictationController::afterTextSteps(std::shared_ptr<Run> run, StepPipeline::Result result)
{
    const Job& j = run->job;
    run->result = std::move(result);
    run->warning = joinWarnings(run->transcriptionWarning, run->result.issues);
    // A stop requested during the text steps drops their result, as a cancelled recognition would.
    if (stopToken().stop_requested()) {
        discardCancelled(j);
        overlay_.hide();
        finishIdle();
        return;
    }
    // Without a language-model step, beforeAI is empty and raw equals final.
    run->raw = run->result.beforeAI.value_or(run->result.text);
    run->final = run->result.text;
    const std::string& engineID = run->transcript.engineID;

    // A job that does not insert keeps the record's earlier inserted flag and shows the result as
    // pending text that names the engine.
    if (!j.insert) {
        save(*run->draft, {run->raw, run->final, engineID, j.existing && j.existing->inserted, run->warning, true});
        pending_->show({run->final, j.recordID, "Распознано заново (" + engineName(engineID) + ")", false}, false);
        finishIdle();
        return;
    }

    // Steps that left nothing to insert: not an insertion failure.
    if (isBlank(run->final)) {
        // A warning, if any, takes the place of the default empty-text message in the record.
        save(*run->draft,
            {run->raw, run->final, engineID, false, run->warning.value_or("После обработки текст пуст"), true});
        showNotice("Ничего не вставлено: после обработки текст пуст.", rejectedNoticeSeconds);
        finishIdle();
        return;
    }

    output(run->final, j.context, j.mode, run->settings,
        [run](DictationController& c, InsertionOutcome outcome) { c.afterInsertion(run, std::move(outcome)); });
}

void DictationController::afterInsertion(std::shared_ptr<Run> run, InsertionOutcome outcome)
{
    const Job& j = run->job;
    // Stored before the outcome shows, so pasteLast and revertAI see this text even when insertion
    // did not happen.
    lastRawText_ = run->raw;
    lastFinalText_ = run->final;
    lastUsedAI_ = run->result.usedAI;
    lastRewrite_.reset();
    // Any earlier rewrite is forgotten; a revert target is kept only for an inserted AI rewrite
    // with a known context.
    if (outcome.kind == InsertionOutcome::Kind::inserted && run->result.usedAI && j.context)
        lastRewrite_ = InsertedRewrite{*j.context, run->raw};

    const bool inserted = showInsertionOutcome(outcome, run->final, j.recordID, run->warning, j.mode);
    // Watching starts only after a real insertion with learning on, a context and a watcher; its
    // later callback reaches the controller only while it lives.
    if (outcome.kind == InsertionOutcome::Kind::inserted && run->settings.text.learnFromCorrections && j.context
        && deps_.corrections) {
        std::weak_ptr<DictationController*> weak = self_;
        deps_.corrections->watch(
            run->final, *j.context, knownForms(run->settings.text.dictionary), [weak](std::vector<LearnedWord> words) {
                if (auto self = weak.lock())
                    (*self)->suggestLearning(words);
            });
    }
    // Audio is dropped only when the text was inserted and retention is zero or less: retention 0
    // with a failed insertion keeps it. The retention value is read fresh from the host, not from
    // the run's settings.
    const bool keepAudio = !(inserted && host_.settings().history.audioRetentionDays <= 0);
    save(*run->draft, {run->raw, run->final, run->transcript.engineID, inserted, run->warning, keepAudio});
    // Elapsed time is measured from the run's start on the main scheduler's clock.
    Log::info("Готово · движок " + run->transcript.engineID + " · " + twoDecimals(main_.clock().now() - run->start)
        + " с · ИИ: " + (run->result.usedAI ? "true" : "false") + " · вставлено: " + (inserted ? "true" : "false"));
    finishIdle();
}

void DictationController::discardCancelled(const Job& job)
{
    const auto file = RecordingFiles::fileFor(host_.historyAudioDirectory(), job.audioID);
    // The file is removed unless it is the one the existing record names (audio id plus ".wav"),
    // so a cancelled re-run keeps the stored recording.
    if (!job.isRerun() || job.existing->audioFile != job.audioID.string() + ".wav")
        RecordingFiles::remove(file);
}

// ---- Shared by the road and the commands ----

void DictationController::output(const std::string& text, const std::optional<FocusContext>& context, const Mode& mode,
    const AppSettings& settings, std::function<void(DictationController&, InsertionOutcome)> then)
{
    // Copy output writes the clipboard and calls `then` at once, on this thread.
    if (mode.outputKind() == Mode::Output::copy) {
        deps_.clipboard->writeText(text);
        then(*this, InsertionOutcome::copied("Скопировано в буфер обмена"));
        return;
    }
    // Options depend on the settings, the target application's bundle id and the mode.
    const InsertionOptions options = TextInserter::options(settings, context ? context->bundleID : std::nullopt, &mode);
    std::weak_ptr<DictationController*> weak = self_;
    // The inserter's result reaches `then` only while the controller lives.
    deps_.inserter->insert(text, context, options, true, [weak, then = std::move(then)](InsertionOutcome outcome) {
        if (auto self = weak.lock())
            then(**self, std::move(outcome));
    });
}

bool DictationController::showInsertionOutcome(const InsertionOutcome& outcome, const std::string& final,
    const std::optional<Uuid>& recordID, const std::optional<std::string>& warning, const Mode& mode)
{
    using Kind = InsertionOutcome::Kind;
    switch (outcome.kind) {
    case Kind::inserted:
        // An inserted text with a warning shows the warning for warningNoticeSeconds; without one
        // the pill hides.
        if (warning)
            showNotice(*warning, warningNoticeSeconds);
        else
            overlay_.hide();
        return true;
    // A copied outcome counts as inserted only when the mode itself asks for copy.
    case Kind::copied: showNotice(outcome.reason, copiedNoticeSeconds); return mode.outputKind() == Mode::Output::copy;
    case Kind::focusMoved:
    case Kind::notInTextField:
        // Focus moved or no text field: the text waits as pending text with the reason.
        pending_->show({final, recordID, outcome.reason + " — текст не вставлен", false}, true);
        return false;
    case Kind::failed:
        // A failed insertion is always logged before its text waits as pending text.
        Log::error("Вставка не удалась: " + outcome.reason, ReportPolicy::always);
        pending_->show({final, recordID, outcome.reason, true}, true);
        return false;
    }
    return false;
}

void DictationController::save(const HistoryDraft& draft, HistoryDraft::Result result)
{
    // Dropping the audio happens here on the main thread, before the record is queued.
    if (!result.keepAudio)
        RecordingFiles::remove(RecordingFiles::fileFor(host_.historyAudioDirectory(), draft.job().audioID));
    HistoryRecord record = draft.record(result, main_.clock().now());
    HistoryStore* store = &host_.history();
    const bool existing = draft.job().isRerun();
    // History calls run in order on historyQueue; a re-run updates the stored record merged with
    // what the store holds, a new dictation is added.
    deps_.historyQueue->async([store, record = std::move(record), existing] {
        if (existing)
            store->update(HistoryDraft::onStored(record, store->record(record.id)));
        else
            store->add(record);
    });
    // Queued after the save on the same serial queue, so the list it reads already holds this
    // record.
    refreshRecent();
}

void DictationController::refreshRecent()
{
    HistoryStore* store = &host_.history();
    std::weak_ptr<DictationController*> weak = self_;
    Scheduler& main = main_;
    deps_.historyQueue->async([store, weak, &main] {
        // The newest recentRecordCount records are read on the history queue and handed to the
        // host on the main thread.
        auto all = std::make_shared<std::vector<HistoryRecord>>(store->newest(recentRecordCount));
        main.post([weak, all] {
            if (auto self = weak.lock())
                (*self)->host_.setRecentRecords(std::move(*all));
        });
    });
}

void DictationController::showNotice(const std::string& text, double autoHide)
{
    OverlayModel& model = overlay_.model();
    // A notice clears any pending text, insert, retry and learning words, then hides after
    // autoHide seconds.
    model.setMessage(text);
    model.setPendingText(std::nullopt);
    model.setCanInsert(false);
    model.setCanRetry(false);
    model.setLearnWords({});
    overlay_.update(OverlayModel::Phase::notice);
    overlay_.hide(autoHide);
}

std::string DictationController::engineName(const std::string& engineID) const
{
    const EngineInfo* info = host_.engineInfo(engineID);
    // An engine the catalog does not know shows as its raw id.
    return info ? info->name : engineID;
}

void DictationController::showTranscribing(const std::string& engineID)
{
    const EngineInfo* info = host_.engineInfo(engineID);
    OverlayModel& model = overlay_.model();
    model.setEngineName(info ? info->name : engineID);
    // An unknown engine counts as not cloud.
    model.setIsCloud(info && info->isCloud());
    overlay_.update(OverlayModel::Phase::transcribing);
}

void DictationController::runSteps(std::uint64_t runID, const std::string& text, const Mode& mode,
    const std::optional<std::string>& appName, const AppSettings& settings,
    std::function<void(DictationController&, StepPipeline::Result)> then)
{
    std::weak_ptr<DictationController*> weak = self_;
    Scheduler& main = main_;
    // The processor calls this from its thread just before a language-model step; it switches the
    // pill to processing with the mode's name, only while the run is current.
    auto willRunAI = [weak, &main, runID, name = mode.name] {
        main.post([weak, runID, name] {
            auto self = weak.lock();
            if (!self || !(*self)->isRunCurrent(runID))
                return;
            DictationController& c = **self;
            c.overlay_.model().setModeName(name);
            c.overlay_.update(OverlayModel::Phase::processing);
        });
    };
    offMain<StepPipeline::Result>(
        runID,
        [processor = textProcessor_, text, mode, appName, settings, willRunAI, stop = stopToken()] {
            // Without a text processor the text passes through unchanged, with no issues and no
            // AI.
            if (!processor)
                return StepPipeline::Result{text, {}, false, std::nullopt};
            return processor(text, mode, appName, settings, willRunAI, stop);
        },
        std::move(then));
}

} // namespace orvane
