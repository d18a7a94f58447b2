// Running a stored dictation through the controller again: the retry button
// of an error, re-recognition from the history window (with another engine or
// mode), and a re-run of a mode's text steps on a record's raw text.


#include "app/dictation/DictationController.h"
#include "core/engine/WAVEncoder.h"
#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"

namespace orvane {

namespace {

constexpr const char* nothingToRetry = "Нет сохранённой записи для повтора.";

// The UUID a record's audio file is named by: its name with every ".wav" removed.
std::optional<Uuid> audioIDOf(const HistoryRecord& record)
{
    // Every occurrence is erased, so both X.wav and X.wav.wav reduce to X; no audio file gives no
    // ID.
    if (!record.audioFile)
        return std::nullopt;
    std::string name = *record.audioFile;
    for (auto at = name.find(".wav"); at != std::string::npos; at = name.find(".wav"))
        name.erase(at, 4);
    return Uuid::parse(name);
}

} // namespace

void DictationController::retryLast()
{
    // Retries only from idle; a press while recording or processing does nothing.
    if (state_ != State::idle)
        return;
    // The failed record's ID is read now, on the main thread, before the lookup moves to the
    // history queue.
    const std::optional<Uuid> id = lastFailedRecordID_;
    HistoryStore* store = &host_.history();
    std::weak_ptr<DictationController*> weak = self_;
    Scheduler& main = main_;
    // Through the history queue, after every save asked for before the press.
    deps_.historyQueue->async([store, id, weak, &main] {
        std::optional<HistoryRecord> record;
        if (id) {
            record = store->record(*id);
        } else {
            // Without a failed dictation, the newest record, unless its text
            // went in already: a retry never inserts a text a second time.
            auto newest = store->newest(1);
            if (!newest.empty() && !newest.front().inserted)
                record = newest.front();
        }
        // A record without a stored audio file leaves no clip, and the controller then shows the
        // nothing-to-retry error.
        std::optional<AudioClip> clip;
        if (record)
            if (auto file = store->audioURL(*record))
                clip = WAVEncoder::decodeFile(*file);
        main.post([weak, record = std::move(record), clip = std::move(clip)]() mutable {
            auto self = weak.lock();
            if (!self)
                return;
            DictationController& c = **self;
            if (!record || !clip) {
                c.showError(nothingToRetry, false);
                return;
            }
            // A retry always inserts, and passes no engine or mode, so the record's own mode is
            // looked up.
            c.reprocess(*record, std::move(*clip), std::nullopt, std::nullopt, true);
        });
    });
}

void DictationController::reprocess(const HistoryRecord& record, AudioClip clip, std::optional<std::string> engineID,
    std::optional<Mode> mode, bool insert, std::function<void()> done)
{
    // A busy controller refuses the request but still runs done, so the caller is released.
    if (state_ != State::idle) {
        if (done)
            done();
        return;
    }
    state_ = State::processing;
    pending_->suspend();
    const AppSettings settings = host_.settings();
    // The mode is resolved in order: the one passed in, the record's mode ID, a mode with the
    // record's name, then the default, so a renamed or deleted mode still yields a runnable one.
    if (!mode && record.modeID)
        mode = SettingsQueries::mode(settings, *record.modeID);
    if (!mode)
        for (const Mode& m : settings.modes.list)
            if (m.name == record.modeName) {
                mode = m;
                break;
            }
    if (!mode)
        mode = SettingsQueries::modeOrDefault(settings);

    Job job;
    job.clip = std::move(clip);
    // Inserting reads the current focus as the target; a run without inserting anchors the overlay
    // at the bottom centre instead.
    if (insert) {
        job.context = deps_.focus ? deps_.focus() : FocusContext{};
    } else {
        overlay_.setAnchor(std::nullopt, OverlayAnchor::bottomCenter);
    }
    job.mode = *mode;
    job.recordID = record.id;
    // The audio ID comes from the record's file name when it parses, otherwise it is a new random
    // one.
    job.audioID = audioIDOf(record).value_or(Uuid::random());
    job.insert = insert;
    job.engineOverride = std::move(engineID);
    job.existing = record;
    // done is kept to run when this processing run ends.
    onRunEnded_ = std::move(done);
    startProcessing(std::move(job));
}

void DictationController::reprocessText(const HistoryRecord& record, const Mode& mode, std::function<void()> done)
{
    // Empty raw text gives the steps nothing to work on, so it is refused like a busy controller.
    if (state_ != State::idle || record.rawText.empty()) {
        if (done)
            done();
        return;
    }
    state_ = State::processing;
    pending_->suspend();
    overlay_.setAnchor(std::nullopt, OverlayAnchor::bottomCenter);
    onRunEnded_ = std::move(done);
    // The steps are posted with the run ID, so a run replaced or cancelled before the post
    // executes does nothing.
    const std::uint64_t id = beginRun();
    main_.post(guarded([record, mode, id](DictationController& c) {
        if (c.isRunCurrent(id))
            c.rerunSteps(record, mode);
    }));
}

void DictationController::rerunSteps(const HistoryRecord& record, const Mode& mode)
{
    const Date start = main_.clock().now();
    const AppSettings settings = SettingsQueries::effective(host_.settings(), mode);
    runSteps(runID_, record.rawText, mode, record.appName, settings,
        [record, mode, start](DictationController& c, StepPipeline::Result result) {
            // A stopped run hides the overlay and returns to idle without changing the record.
            if (c.stopToken().stop_requested()) {
                c.overlay_.hide();
                c.finishIdle();
                return;
            }
            HistoryRecord next = record;
            next.finalText = result.text;
            next.modeName = mode.name;
            next.modeID = mode.id;
            // Only the last issue becomes the warning; no issues clear it.
            next.warning = result.issues.empty() ? std::nullopt : std::optional(CoreTexts::text(result.issues.back()));
            const Date now = c.main_.clock().now();
            next.processingTime = now - start;
            next.keepVersions(record, now);
            HistoryStore* store = &c.host_.history();
            c.deps_.historyQueue->async(
                [store, next] { store->update(HistoryDraft::onStored(next, store->record(next.id))); });
            c.refreshRecent();
            c.pending_->show({result.text, record.id, "Обработано заново: «" + mode.name + "»", false}, false);
            c.finishIdle();
        });
}

} // namespace orvane
