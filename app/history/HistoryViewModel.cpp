/*
 * Carries out the history window's actions over the store, the settings and the window's UI state.
 * Every store read or write that changes records is run on the history queue, and every change to
 * observed state is made on the main thread. reloadAfter runs a piece of work on the queue, reads
 * the newest records there and posts them back to replace the recent list and notify the records
 * field. withClip does the same for an audio read, handing the clip to a callback. Each callback
 * posted back first checks alive_, which the destructor sets to null, so an answer that arrives
 * late does nothing. Unsaved edit drafts are kept in drafts_ beside the UI state, and notices
 * clear themselves on a timer.
 */
#include "app/history/HistoryViewModel.h"

#include <malloc.h>

#include <algorithm>

#include "app/history/HistoryQueries.h"
#include "app/history/RecordTexts.h"
#include "core/engine/WAVEncoder.h"

namespace orvane::history {

namespace {

// The length of a day that retentionLimit multiplies the period by before subtracting it from a
// Date.
constexpr double secondsPerDay = 86400;

} // namespace

// alive_ points back at this model; queued work keeps only a weak_ptr to it, so a callback can
// tell whether the model still exists.
HistoryViewModel::HistoryViewModel(HistoryServices services)
    : services_(std::move(services))
    , alive_(std::make_shared<HistoryViewModel*>(this))
{
}

// Callbacks need both a successful lock and a non-null pointer, so setting it to null here stops
// any of them from reaching the model. The pending notice timer is cancelled so it never fires
// into a destroyed model.
HistoryViewModel::~HistoryViewModel()
{
    *alive_ = nullptr;
    if (noticeTimer_)
        services_.main.cancel(*noticeTimer_);
}

// ---- Queries ----

std::optional<HistoryRecord> HistoryViewModel::record(const Uuid& id) const
{
    // Reads the store directly on the calling thread, not on the history queue.
    return services_.store.record(id);
}

std::vector<std::string> HistoryViewModel::modeNamesInHistory(const std::set<std::string>& namesInUse) const
{
    return HistoryQueries::modeNamesInHistory(namesInUse, services_.settings.settings().modes.list);
}

std::vector<Mode> HistoryViewModel::voiceModes() const
{
    return HistoryQueries::voiceModes(services_.settings.settings().modes.list);
}

std::vector<std::string> HistoryViewModel::usableEngines() const
{
    // Without a usableEngines service this gives an empty list.
    return services_.usableEngines ? services_.usableEngines() : std::vector<std::string>{};
}

std::string HistoryViewModel::engineTitle(const std::string& engineID) const
{
    return RecordTexts::engineTitle(engineID, services_.engineName);
}

bool HistoryViewModel::hasAudio(const HistoryRecord& record) const
{
    // Asks the store for the audio path on the calling thread.
    return services_.store.audioURL(record).has_value();
}

RerunMenu HistoryViewModel::rerunMenu(const HistoryRecord& record) const
{
    // Modes and engines are read from current settings and services on each call and handed to
    // RerunMenu::of, together with a callback for engine titles.
    const auto modes = voiceModes();
    const auto engines = usableEngines();
    return RerunMenu::of(
        record, hasAudio(record), modes, engines, [this](const std::string& id) { return engineTitle(id); });
}

// ---- Work on the history queue ----

void HistoryViewModel::onQueue(std::function<void(HistoryStore&)> work)
{
    // Only the store's address is captured, so the queued work reaches the store and nothing of
    // the model.
    HistoryStore* store = &services_.store;
    services_.historyQueue([store, work = std::move(work)] { work(*store); });
}

void HistoryViewModel::viewGone()
{
    // A call with no view shown is ignored, so the count never wraps below zero, and only the last
    // view to go releases memory. Example: with two views shown, the first to go leaves 1 and
    // returns; the second leaves 0 and releases.
    if (views_ == 0 || --views_ > 0)
        return;
    onQueue([](HistoryStore& store) {
        // Queued after any searches already on the queue, so the search memory is released once
        // they have run. malloc_trim(0) then asks the C allocator to hand freed heap pages back to
        // the system.
        store.releaseSearchMemory();
        ::malloc_trim(0);
    });
}

void HistoryViewModel::reloadAfter(std::function<void(HistoryStore&)> work)
{
    // The weak pointer, the scheduler and the count are copied out now, because the closure runs
    // off the main thread and must not read the model.
    std::weak_ptr<HistoryViewModel*> weak = alive_;
    Scheduler* main = &services_.main;
    const std::size_t count = services_.recentCount;
    onQueue([weak, main, count, work = std::move(work)](HistoryStore& store) {
        // An empty work, as whenReprocessed passes, only reads the newest records again.
        if (work)
            work(store);
        // Posted in queue order, so a later reload never lands before an earlier one.
        main->post([weak, records = std::make_shared<std::vector<HistoryRecord>>(store.newest(count))] {
            // The records are read on the queue right after the work, and they are applied on the
            // main thread only while the model exists.
            if (auto alive = weak.lock(); alive && *alive) {
                HistoryViewModel& model = **alive;
                // Without setRecent the store is still changed and observers are still told of
                // records.
                if (model.services_.setRecent)
                    model.services_.setRecent(std::move(*records));
                model.observers_.notify(Field::records);
            }
        });
    });
}

void HistoryViewModel::withClip(
    const HistoryRecord& record, std::function<void(HistoryViewModel&, std::optional<AudioClip>)> done)
{
    std::weak_ptr<HistoryViewModel*> weak = alive_;
    Scheduler* main = &services_.main;
    // The record is copied into the closure, because the caller's reference need not live until
    // the queue reaches it.
    onQueue([weak, main, record, done = std::move(done)](HistoryStore& store) {
        std::optional<AudioClip> clip;
        // A record without an audio path gives an empty clip; otherwise the clip is whatever
        // decodeFile gives for the file.
        if (const auto file = store.audioURL(record))
            clip = WAVEncoder::decodeFile(*file);
        main->post([weak, done, clip = std::make_shared<std::optional<AudioClip>>(std::move(clip))] {
            // done gets the model by reference and runs only while the model exists.
            if (auto alive = weak.lock(); alive && *alive)
                done(**alive, std::move(*clip));
        });
    });
}

void HistoryViewModel::setNotice(std::string text)
{
    // Any running timer is cancelled first, so each new notice stays the full noticeSeconds after
    // its latest call.
    if (noticeTimer_) {
        services_.main.cancel(*noticeTimer_);
        noticeTimer_.reset();
    }
    if (!text.empty()) {
        std::weak_ptr<HistoryViewModel*> weak = alive_;
        // The timer resets noticeTimer_ before its nested setNotice, so that call does not cancel
        // a timer that has already fired.
        noticeTimer_ = services_.main.after(noticeSeconds, [weak] {
            if (auto alive = weak.lock(); alive && *alive) {
                (*alive)->noticeTimer_.reset();
                (*alive)->setNotice({});
            }
        });
    }
    // The same text again only restarts its timer. Example: busyNotice set twice in a row stays
    // six seconds from the second call and notifies once.
    if (text == notice_)
        return;
    notice_ = std::move(text);
    observers_.notify(Field::notice);
}

// ---- Actions on records ----

void HistoryViewModel::saveEdit(const HistoryRecord& record, std::string text)
{
    // Only the text changes, on the record as the store holds it when the
    // write comes up: a re-run stored meanwhile keeps its result.
    reloadAfter([id = record.id, text = std::move(text)](HistoryStore& store) {
        // If the record was deleted before the write comes up, nothing is written, but the reload
        // still runs.
        auto stored = store.record(id);
        if (!stored)
            return;
        stored->finalText = text;
        store.update(*stored);
    });
}

void HistoryViewModel::remove(const HistoryRecord& record)
{
    // The unsaved draft goes with the record, so hasUnsavedDraft is false for its id from now on.
    drafts_.erase(record.id);
    reloadAfter([id = record.id](HistoryStore& store) { store.deleteRecord(id); });
}

void HistoryViewModel::deleteAll()
{
    drafts_.clear();
    reloadAfter([](HistoryStore& store) { store.deleteAll(); });
}

void HistoryViewModel::play(const HistoryRecord& record)
{
    withClip(record, [](HistoryViewModel& model, std::optional<AudioClip> clip) {
        // The audio is decoded on the queue; the samples and rate reach the player on the main
        // thread, and no clip shows noPlaybackNotice instead.
        if (clip)
            model.services_.player.play(std::move(clip->samples), clip->sampleRate);
        else
            model.setNotice(std::string(noPlaybackNotice));
    });
}

void HistoryViewModel::restoreVersion(const HistoryRecord& record, std::size_t shown)
{
    // HistoryQueries::restoreIndex turns the shown position into the store's index; when there is
    // none, nothing happens.
    const auto index = HistoryQueries::restoreIndex(record, shown);
    if (!index)
        return;
    // The shown-version choice is dropped now, so after the reload the row no longer points at the
    // version picked before.
    forgetShownVersion(record.id);
    reloadAfter([id = record.id, index = *index](HistoryStore& store) { store.restoreVersion(id, index); });
}

void HistoryViewModel::forgetShownVersion(const Uuid& id)
{
    // shownVersion is set as a whole map: the copy is changed and set back.
    auto versions = services_.ui.shownVersion();
    versions.erase(id);
    services_.ui.shownVersion.set(std::move(versions));
}

bool HistoryViewModel::beginReprocessing(const HistoryRecord& record)
{
    // Checked before the audio is read and checked again in the callbacks, since a dictation can
    // start while the clip is read on the queue.
    if (!services_.reprocessing.isIdle()) {
        setNotice(std::string(busyNotice));
        return false;
    }
    forgetShownVersion(record.id);
    return true;
}

void HistoryViewModel::rerun(const HistoryRecord& record, const Mode& mode)
{
    if (!beginReprocessing(record))
        return;
    // Checked in order: busy first, then a re-run from audio, then from raw text, else a notice.
    // Example: a record whose audio is gone but which has raw text is re-run on that text.
    withClip(record, [record, mode](HistoryViewModel& model, std::optional<AudioClip> clip) {
        Reprocessing& reprocessing = model.services_.reprocessing;
        if (!reprocessing.isIdle())
            model.setNotice(std::string(busyNotice));
        else if (clip)
            reprocessing.reprocess(record, std::move(*clip), std::nullopt, mode, model.whenReprocessed());
        else if (!record.rawText.empty())
            reprocessing.reprocessText(record, mode, model.whenReprocessed());
        else
            model.setNotice(std::string(nothingToRerunNotice));
    });
}

void HistoryViewModel::retranscribe(const HistoryRecord& record, const std::string& engineID)
{
    if (!beginReprocessing(record))
        return;
    withClip(record, [record, engineID](HistoryViewModel& model, std::optional<AudioClip> clip) {
        Reprocessing& reprocessing = model.services_.reprocessing;
        // Re-transcribing needs audio, so a missing clip is reported before the busy check.
        if (!clip)
            model.setNotice(std::string(noAudioNotice));
        else if (!reprocessing.isIdle())
            model.setNotice(std::string(busyNotice));
        else
            reprocessing.reprocess(record, std::move(*clip), engineID, std::nullopt, model.whenReprocessed());
    });
}

std::function<void()> HistoryViewModel::whenReprocessed()
{
    // The controller stores the result on the history queue: the window
    // reads the store once that write has been made.
    return [this, weak = std::weak_ptr<HistoryViewModel*>(alive_)] {
        // Runs only while the model exists. The reload is reloadAfter with no work, so it is
        // queued behind the stored result.
        if (auto alive = weak.lock(); alive && *alive)
            reloadAfter({});
    };
}

void HistoryViewModel::addTerm(const std::string& term)
{
    // The term goes into the settings dictionary through the settings store's update; the history
    // queue is not involved.
    services_.settings.update([&](AppSettings& settings) { settings.text.dictionary.addTerm(term); });
}

void HistoryViewModel::copy(const std::string& text)
{
    // Without the copy service, copying does nothing.
    if (services_.copyText)
        services_.copyText(text);
}

void HistoryViewModel::openFolder()
{
    if (services_.openFolder)
        services_.openFolder(services_.store.directory());
}

// ---- Rows ----

void HistoryViewModel::toggle(const HistoryRecord& record)
{
    ui::HistoryUIState& ui = services_.ui;
    // Expanding another record only moves the expansion; the editor, focus and raw view of other
    // records are left as they are.
    if (ui.expandedRecordID() != record.id) {
        ui.expandedRecordID.set(record.id);
        return;
    }
    // Collapsing the open row also closes its editor, keeping its draft, and clears focus if focus
    // was on this row.
    ui.expandedRecordID.set(std::nullopt);
    if (ui.editingRecordID() == record.id) {
        // stashDraft must run before editingRecordID is cleared, because it reads which record is
        // being edited.
        stashDraft();
        ui.editingRecordID.set(std::nullopt);
    }
    if (ui.focusedRecordID() == record.id)
        ui.focusedRecordID.set(std::nullopt);
}

void HistoryViewModel::showVersion(const HistoryRecord& record, std::size_t index)
{
    auto versions = services_.ui.shownVersion();
    // The index is clamped to the last version. Example: with three versions, index 7 is stored as
    // 2.
    versions[record.id] = static_cast<int>(std::min(index, record.allVersions().size() - 1));
    services_.ui.shownVersion.set(std::move(versions));
}

void HistoryViewModel::toggleRaw(const HistoryRecord& record)
{
    ui::HistoryUIState& ui = services_.ui;
    // On the record already showing raw text this hides it; on any other record the raw view moves
    // there, so at most one record shows raw text.
    ui.rawShownRecordID.set(ui.rawShownRecordID() == record.id ? std::nullopt : std::optional(record.id));
}

void HistoryViewModel::stashDraft()
{
    ui::HistoryUIState& ui = services_.ui;
    const auto editing = ui.editingRecordID();
    if (!editing)
        return;
    const auto edited = record(*editing);
    // A draft equal to the stored final text, or one for a record that no longer exists, is not
    // kept. An editor opened and left unchanged therefore leaves no unsaved draft.
    if (edited && ui.editDraft() != edited->finalText)
        drafts_[*editing] = ui.editDraft();
    else
        drafts_.erase(*editing);
}

void HistoryViewModel::startEditing(const HistoryRecord& record)
{
    ui::HistoryUIState& ui = services_.ui;
    // When switching from another record, that record's draft is kept first. Starting again on the
    // same record leaves the current draft alone.
    if (ui.editingRecordID() != record.id)
        stashDraft();
    forgetShownVersion(record.id);
    const auto draft = drafts_.find(record.id);
    if (ui.editingRecordID() != record.id)
        ui.editDraft.set(draft != drafts_.end() ? draft->second : record.finalText);
    ui.editingRecordID.set(record.id);
}

void HistoryViewModel::setDraft(const std::string& text)
{
    services_.ui.editDraft.set(text);
}

void HistoryViewModel::saveEditing()
{
    ui::HistoryUIState& ui = services_.ui;
    const auto editing = ui.editingRecordID();
    if (!editing)
        return;
    // The draft is saved only if the record still exists; either way the kept draft is dropped and
    // the editor closes.
    if (const auto edited = record(*editing))
        saveEdit(*edited, ui.editDraft());
    drafts_.erase(*editing);
    ui.editingRecordID.set(std::nullopt);
}

void HistoryViewModel::cancelEditing()
{
    ui::HistoryUIState& ui = services_.ui;
    // Cancelling drops the kept draft, so reopening starts from the stored text.
    if (const auto editing = ui.editingRecordID())
        drafts_.erase(*editing);
    ui.editingRecordID.set(std::nullopt);
}

// ---- Retention ----

Date HistoryViewModel::retentionLimit(std::int64_t days, Date now)
{
    // As the store's purge counts it.
    return now - static_cast<double>(std::max<std::int64_t>(1, days)) * secondsPerDay;
}

void HistoryViewModel::setTextRetention(std::int64_t days)
{
    // Each call takes a new number, so a count posted back for an earlier call is dropped.
    // Example: asking 30 then 7 days quickly means the count for 30 carries 1 while
    // retentionAsked_ is 2, so only 7's answer acts.
    const std::uint64_t asked = ++retentionAsked_;
    auto store = [days](AppSettings& settings) { settings.history.textRetentionDays = days; };
    // A period equal to or longer than the current one is stored at once, with no count and no
    // question.
    if (days >= services_.settings.settings().history.textRetentionDays) {
        services_.settings.update(store);
        return;
    }
    // Counted by the store, whatever part of the history a list has read.
    const Date limit = retentionLimit(days, services_.main.clock().now());
    std::weak_ptr<HistoryViewModel*> weak = alive_;
    Scheduler* main = &services_.main;
    onQueue([weak, main, asked, days, limit, store](HistoryStore& history) {
        const std::size_t removed = history.countBefore(limit);
        main->post([weak, asked, days, removed, store] {
            auto alive = weak.lock();
            if (!alive || !*alive || (*alive)->retentionAsked_ != asked)
                return;
            HistoryViewModel& model = **alive;
            // When nothing is older than the limit, the shorter period is stored without a
            // question.
            if (removed == 0) {
                model.services_.settings.update(store);
                return;
            }
            // The question keeps the period and the count, with a title and message built from the
            // period's title and the number of records to remove.
            model.retentionQuestion_ = RetentionQuestion{days, removed,
                "Хранить текст " + RecordTexts::textRetentionTitle(days) + "?",
                "Записи старше этого срока будут удалены сразу вместе с аудио. Будет удалено записей: "
                    + std::to_string(removed) + "."};
            model.observers_.notify(Field::retentionQuestion);
        });
    });
}

void HistoryViewModel::confirmRetention()
{
    // With no question pending, for instance one already answered, this does nothing.
    if (!retentionQuestion_)
        return;
    const std::int64_t days = retentionQuestion_->days;
    retentionQuestion_.reset();
    observers_.notify(Field::retentionQuestion);
    services_.settings.update([days](AppSettings& settings) { settings.history.textRetentionDays = days; });
    // The question said the older records go at once: not at the next maintenance.
    const std::int64_t audioDays = services_.settings.settings().history.audioRetentionDays;
    const Date now = services_.main.clock().now();
    reloadAfter([days, audioDays, now](HistoryStore& store) {
        // Both periods are clamped to 0..1048576 before narrowing to int.
        store.purge(static_cast<int>(std::clamp<std::int64_t>(days, 0, 1 << 20)),
            static_cast<int>(std::clamp<std::int64_t>(audioDays, 0, 1 << 20)), now);
    });
}

void HistoryViewModel::cancelRetention()
{
    if (!retentionQuestion_)
        return;
    retentionQuestion_.reset();
    observers_.notify(Field::retentionQuestion);
}

void HistoryViewModel::setAudioRetention(std::int64_t days)
{
    // Unlike the text period, any audio period is stored at once with no count or question.
    services_.settings.update([days](AppSettings& settings) { settings.history.audioRetentionDays = days; });
}

} // namespace orvane::history
