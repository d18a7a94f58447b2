/*
 * Implements the history store: a SQLite table of one JSON document per record, summaries of every
 * record in memory, and recordings in the Sessions folder. Every public operation takes the
 * store's mutex and calls `load()` first, which opens the table once, reads every row into
 * summaries, builds or starts the search index and imports a legacy JSON file. Operations that may
 * change records hold a `Change`, which keeps the lock and, once it is released, calls the change
 * handler when `changed_` was set. Writes that fail keep the whole record in `unsaved_` and are
 * retried after the next successful write and in the destructor. Audio files are deleted only when
 * no record names them, which per-name counts built on first use decide.
 */
#include "core/history/HistoryStore.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <system_error>

#include "core/common/CoreLog.h"
#include "core/common/Json.h"
#include "core/common/TextServices.h"
#include "core/history/SQLiteReaders.h"
#include "core/history/SearchIndex.h"
#include "core/history/SQLiteDatabase.h"
#include "core/history/SessionFiles.h"
#include "core/history/StoredRow.h"

namespace orvane {

namespace {

// One row per record: the id as text key and the whole record as a JSON blob.
constexpr std::string_view createTable = "CREATE TABLE IF NOT EXISTS records (id TEXT PRIMARY KEY, json BLOB NOT NULL)";
constexpr std::string_view largestRowid = "SELECT max(rowid) FROM records";
// A replaced row is deleted and inserted again, so it takes a new rowid; every write therefore
// returns its row for the summary.
constexpr std::string_view insertRecord = "INSERT OR REPLACE INTO records (id, json) VALUES (?, ?)";
constexpr std::string_view deleteRecordRow = "DELETE FROM records WHERE id = ?";

} // namespace

HistoryStore::HistoryStore(std::filesystem::path directory)
    : directory_(std::move(directory))
    , audioDirectory_(directory_ / "Sessions")
{
    // A failure to create the folder is only logged; the store is still built.
    std::error_code error;
    std::filesystem::create_directories(audioDirectory_, error);
    if (error)
        CoreLog::warn("История: папка записей не создана · " + error.message());
}

HistoryStore::~HistoryStore()
{
    // The flag is set before joining; the indexer checks it before each batch and under the lock,
    // so the join waits for at most one batch and a pause.
    stopIndexing_ = true;
    if (indexer_.joinable())
        indexer_.join();
    // A write that failed earlier gets a last chance before memory goes.
    if (!db_)
        return;
    // Without an open database nothing can be written, and unsaved records are lost.
    if (!unsaved_.empty())
        retryUnsaved();
    if (!unsaved_.empty())
        CoreLog::error("История: не сохранено записей · " + std::to_string(unsaved_.size()));
}

std::optional<OrvaneError> HistoryStore::storageError() const
{
    // Operations set the error under this lock.
    std::lock_guard lock(mutex_);
    return storageError_;
}

// Takes no lock: operations call it while holding the store's lock, and the destructor calls it
// after the indexer has stopped.
void HistoryStore::setStorageError(const OrvaneError& error)
{
    storageError_ = error;
    CoreLog::error("История: " + error.logText());
}

void HistoryStore::setStorageError(const std::exception& error)
{
    // Store errors are kept as they are; any other exception becomes a storage error with its
    // message.
    if (const auto* known = dynamic_cast<const OrvaneError*>(&error))
        setStorageError(*known);
    else
        setStorageError(OrvaneError::storage(error.what()));
}

// MARK: - Loading

std::size_t HistoryStore::expectedRecords(SQLiteDatabase& db) const
{
    // The largest rowid bounds the number of rows (each has its own, from 1
    // up, and a new row gets the next one) and takes a few page reads, where
    // counting reads every page of the index of ids (tens of milliseconds for
    // 50,000 records). Rows removed or written again make it larger than the
    // count: it is taken up to the rows the files could hold (a stored record
    // takes more than 128 bytes).
    std::int64_t largest = 0;
    // On an empty table max(rowid) is NULL, so nothing matches and `largest` stays 0.
    for (const auto& row : db.query(largestRowid))
        if (const auto* value = row.empty() ? nullptr : std::get_if<std::int64_t>(&row[0]))
            largest = *value;
    std::uintmax_t bytes = 0;
    // The database and its WAL file; a file that is missing or cannot be read counts as zero
    // bytes.
    for (const auto& file : {databasePath(), directory_ / "history.sqlite-wal"}) {
        std::error_code error;
        if (const auto size = std::filesystem::file_size(file, error); !error)
            bytes += size;
    }
    // Example: largest rowid 60,000 and 3,200,000 bytes of files reserve min(60,000, 25,000) =
    // 25,000 summaries.
    return static_cast<std::size_t>(std::min<std::uintmax_t>(largest > 0 ? largest : 0, bytes / 128));
}

void HistoryStore::load()
{
    if (loaded_)
        return;
    // Set before any work, so a load that fails is not tried again: `db_` stays null and every
    // write goes to `unsaved_`.
    loaded_ = true;
    try {
        auto db = std::make_unique<SQLiteDatabase>(databasePath());
        // A user_version below 1 marks a file without the table; it is created and the version set
        // to 1.
        if (db->userVersion() < 1) {
            db->execute(createTable);
            db->setUserVersion(1);
        }
        records_.reserve(expectedRecords(*db));
        int unreadable = 0;
        // Column 0 is the rowid and column 1 the stored document.
        auto readRow = [&](std::span<const SQLiteDatabase::ColumnView> row) {
            const auto* rowid = std::get_if<std::int64_t>(&row[0]);
            const bool blob = std::holds_alternative<SQLiteDatabase::BlobView>(row[1]);
            const std::string_view text = StoredRow::bytes(row[1]);
            // A row is decoded only when its document is a blob and its rowid an integer; anything
            // else counts as unreadable.
            if (auto record = blob && rowid ? StoredRow::decode(text) : std::nullopt) {
                put(RecordSummary::of(*record, *rowid, names_));
                return;
            }
            ++unreadable;
            // The row stays in the table; its recording stays with it.
            if (auto document = json::tryParse(text); document && document->is_object()) {
                auto audio = document->find("audioFile");
                if (audio != document->end() && audio->is_string())
                    unloadedAudio_.insert(audio->get<std::string>());
            }
        };
        // The table is read whole: in large blocks rather than page by page.
        db->forEachRow(StoredRow::selectAll, {}, readRow, SQLiteDatabase::Reading::inBlocks);
        if (unreadable > 0)
            CoreLog::warn("История: не прочитано записей · " + std::to_string(unreadable));
        // The connection is kept only after the whole table has read; on a throw it is closed and
        // the store works in memory.
        db_ = std::move(db);
    } catch (const std::exception& error) {
        setStorageError(error);
        CoreLog::error("История не сохраняется: новые записи будут потеряны при выходе");
        // Returning here skips the index and the legacy import, which both need the database.
        return;
    }
    try {
        SearchIndex::prepare(*db_);
        // Example: 1,200 pending rows exceed 500 and go to the background; 300 are indexed now,
        // while the load holds the lock.
        if (const std::size_t pending = SearchIndex::pendingCount(*db_); pending > indexedAtOnce) {
            CoreLog::info("История: указатель поиска строится в фоне · записей " + std::to_string(pending));
            // The thread's first batch waits for the lock that the running operation holds.
            indexer_ = std::thread([this] { indexInBackground(); });
        } else {
            SearchIndex::refresh(*db_, keyRows_);
            indexed_ = true;
        }
    } catch (const std::exception& error) {
        // A failure of the index is only logged: `indexed_` stays false and searches scan the
        // records.
        CoreLog::warn(std::string("История: поиск без указателя · ") + error.what());
    }
    try {
        // Runs after the table has loaded so that `find` can skip ids that are already stored.
        importLegacyJSON();
    } catch (const std::exception& error) {
        setStorageError(error);
    }
}

void HistoryStore::indexInBackground()
{
    while (!stopIndexing_) {
        {
            std::lock_guard lock(mutex_);
            if (stopIndexing_)
                return;
            try {
                // Each batch holds the store's lock; `refreshSome` returning false means nothing
                // is left to index.
                if (!SearchIndex::refreshSome(*db_, keyRows_, indexedPerBatch)) {
                    indexed_ = true;
                    CoreLog::info("История: указатель поиска построен");
                    return;
                }
            } catch (const std::exception& error) {
                CoreLog::warn(std::string("История: поиск без указателя · ") + error.what());
                // A failed batch ends the thread with `indexed_` still false.
                return;
            }
        }
        // Other operations of the store come first between batches.
        std::this_thread::sleep_for(pauseBetweenBatches);
    }
}

void HistoryStore::importLegacyJSON()
{
    const auto legacy = directory_ / "history.json";
    const auto imported = directory_ / "history.json.imported";
    std::error_code error;
    // An error while checking is treated like a missing file.
    if (!std::filesystem::exists(legacy, error))
        return;

    // Every record that reads is imported, also when others in the file do not.
    std::vector<HistoryRecord> kept;
    int unreadable = 0;
    if (auto bytes = SessionFiles::read(legacy)) {
        std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (auto document = json::tryParse(text); document && document->is_array()) {
            for (const auto& element : *document) {
                try {
                    HistoryRecord record = HistoryRecord::fromJson(element);
                    // Records whose id is already in the table are left as stored.
                    if (!find(record.id))
                        kept.push_back(std::move(record));
                } catch (const std::exception&) {
                    ++unreadable;
                }
            }
        } else {
            CoreLog::warn("История: history.json не прочитан");
        }
    } else {
        CoreLog::warn("История: history.json не прочитан");
    }
    if (unreadable > 0)
        CoreLog::warn("История: не прочитано записей в history.json · " + std::to_string(unreadable));

    if (!kept.empty()) {
        std::vector<std::int64_t> rows;
        bool begun = false;
        try {
            // All imported records go in one transaction, so either all of them reach the table or
            // none does.
            db_->execute("BEGIN");
            begun = true;
            for (auto& record : kept) {
                db_->execute(insertRecord, StoredRow::values(record));
                rows.push_back(db_->lastInsertedRow());
            }
            db_->execute("COMMIT");
        } catch (...) {
            if (begun) {
                try {
                    db_->execute("ROLLBACK");
                } catch (const OrvaneError&) {
                }
            }
            // The file stays for the next start; so does the audio it names.
            for (const auto& record : kept)
                if (record.audioFile)
                    unloadedAudio_.insert(*record.audioFile);
            throw;
        }
        // Summaries are put only after the commit, each with the rowid gathered in the same order.
        for (std::size_t i = 0; i < kept.size(); ++i)
            put(RecordSummary::of(kept[i], rows[i], names_));
        CoreLog::info("История: импортировано записей · " + std::to_string(kept.size()));
    }

    // An earlier imported copy is removed first; only a failed rename throws, since the error code
    // is cleared again on success.
    std::filesystem::remove(imported, error);
    std::filesystem::rename(legacy, imported, error);
    if (error)
        throw OrvaneError::storage("rename: " + error.message());
}

// MARK: - Writing

HistoryStore::Change::Change(HistoryStore& store)
    : store_(store)
    , lock_(store.mutex_)
{
    // A change made while loading under a reading call is not this operation's.
    store_.changed_ = false;
}

HistoryStore::Change::~Change()
{
    // The flag is reset for the next operation, and the handler runs after unlocking so that it
    // can call the store without waiting on its own lock.
    const bool changed = std::exchange(store_.changed_, false);
    lock_.unlock();
    if (changed && store_.changeHandler_)
        store_.changeHandler_();
}

std::int64_t HistoryStore::write(const HistoryRecord& record)
{
    try {
        // Returns 0 to mark a failure, which is reported through the storage error.
        db_->execute(insertRecord, StoredRow::values(record));
        return db_->lastInsertedRow();
    } catch (const std::exception& error) {
        setStorageError(error);
        return 0;
    }
}

void HistoryStore::retryUnsaved()
{
    // Stops at the first failure and leaves the rest for later; map order decides which record is
    // tried first.
    while (!unsaved_.empty()) {
        auto next = unsaved_.begin();
        const std::int64_t row = write(next->second);
        if (row == 0)
            return;
        // The summary is given its real row so that later reads find the stored row.
        if (const RecordSummary* stored = find(next->first)) {
            RecordSummary summary = *stored;
            summary.row = row;
            put(std::move(summary));
        }
        unsaved_.erase(next);
    }
}

void HistoryStore::persist(const HistoryRecord& record)
{
    // The summary is put even when the write fails, so reads still see the record, with row 0.
    changed_ = true;
    const std::int64_t row = db_ ? write(record) : 0;
    put(RecordSummary::of(record, row, names_));
    if (row == 0) {
        // Memory holds the record until a later write reaches the table.
        unsaved_.insert_or_assign(record.id, record);
        return;
    }
    unsaved_.erase(record.id);
    // A write that worked shows the table takes writes again, so records left unsaved earlier are
    // tried now.
    retryUnsaved();
}

void HistoryStore::persistAll(const std::vector<HistoryRecord>& records)
{
    // Only a non-empty batch marks the operation as a change.
    changed_ = changed_ || !records.empty();
    std::vector<std::int64_t> rows(records.size(), 0);
    if (db_ && !records.empty()) {
        try {
            db_->execute("BEGIN");
            try {
                for (std::size_t i = 0; i < records.size(); ++i) {
                    db_->execute(insertRecord, StoredRow::values(records[i]));
                    rows[i] = db_->lastInsertedRow();
                }
                db_->execute("COMMIT");
            } catch (...) {
                // The rollback undoes every earlier insert of the batch, so every row goes back to
                // 0 before the rethrow reaches the outer catch.
                rows.assign(records.size(), 0);
                try {
                    db_->execute("ROLLBACK");
                } catch (const OrvaneError&) {
                }
                throw;
            }
        } catch (const std::exception& error) {
            setStorageError(error);
        }
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        put(RecordSummary::of(records[i], rows[i], names_));
        if (rows[i] == 0)
            unsaved_.insert_or_assign(records[i].id, records[i]);
        else
            unsaved_.erase(records[i].id);
    }
    // A nonzero first row means the whole batch was committed.
    if (!records.empty() && rows.front() != 0)
        retryUnsaved();
}

void HistoryStore::remove(const std::vector<Uuid>& ids)
{
    // Only summaries that were really removed lower the audio counts and mark a change.
    for (const RecordSummary& removed : records_.erase(ids)) {
        countAudioName(removed.audioFile, -1);
        changed_ = true;
    }
    // Dropped from `unsaved_` so that no later retry writes them back.
    for (const auto& id : ids)
        unsaved_.erase(id);
    if (!db_ || ids.empty())
        return;
    try {
        db_->execute("BEGIN");
    } catch (const std::exception& error) {
        setStorageError(error);
        return;
    }
    try {
        // Every deletion is in one transaction; a failure rolls back all of them, while memory has
        // already dropped the records.
        for (const auto& id : ids)
            db_->execute(deleteRecordRow, {id.string()});
        db_->execute("COMMIT");
    } catch (const std::exception& error) {
        try {
            db_->execute("ROLLBACK");
        } catch (const OrvaneError&) {
        }
        setStorageError(error);
    }
}

// MARK: - Records

const RecordSummary* HistoryStore::find(const Uuid& id) const
{
    return records_.find(id);
}

void HistoryStore::put(RecordSummary&& summary)
{
    // Before the names are counted nothing is tracked; `countAudioNames` counts everything from
    // the table later.
    if (!audioNamesCounted_) {
        records_.put(std::move(summary));
        return;
    }
    // The new name counts before the old one is released; a summary replaced with the same name
    // ends with its count unchanged.
    countAudioName(summary.audioFile, +1);
    if (auto previous = records_.put(std::move(summary)))
        countAudioName(previous->audioFile, -1);
}

// MARK: - Audio files

bool HistoryStore::isNamed(const std::string& fileName) const
{
    // The counts are built at the first question about a file.
    countAudioNames();
    return audioNames_.contains(fileName) || unloadedAudio_.contains(fileName);
}

void HistoryStore::countAudioNames() const
{
    if (audioNamesCounted_)
        return;
    audioNames_.clear();
    audioNames_.reserve(records_.size());
    for (const auto& entry : records_.newestFirst())
        if (const auto& name = entry.record.audioFile)
            ++audioNames_[*name];
    audioNamesCounted_ = true;
}

void HistoryStore::countAudioName(const std::optional<std::string>& fileName, int change) const
{
    if (!audioNamesCounted_ || !fileName)
        return;
    // Example: a count of 1 changed by -1 reaches 0 and the entry is erased, so `contains` no
    // longer finds the name.
    if (auto slot = audioNames_.try_emplace(*fileName, 0).first; (slot->second += change) <= 0)
        audioNames_.erase(slot);
}

void HistoryStore::removeAudioIfUnnamed(const std::string& fileName)
{
    // A name that fails the check is never joined into a path.
    if (!SessionFiles::isSafeName(fileName)) {
        CoreLog::warn("История: недопустимое имя аудиофайла не тронуто · «" + fileName + "»");
        return;
    }
    // Deletes only when neither a loaded record nor an unreadable row or failed import names the
    // file.
    if (!isNamed(fileName))
        SessionFiles::remove(audioDirectory_ / fileName);
}

std::optional<std::filesystem::path> HistoryStore::audioURL(const HistoryRecord& record) const
{
    if (!record.audioFile || !SessionFiles::isSafeName(*record.audioFile))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    auto path = audioDirectory_ / *record.audioFile;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    return path;
}

// MARK: - Public operations

void HistoryStore::add(HistoryRecord record)
{
    Change change(*this);
    load();
    // A mark from `markInserted` that arrived before the record is applied; its names replace the
    // record's own only when present.
    if (auto mark = lateInserted_.find(record.id); mark != lateInserted_.end()) {
        record.inserted = true;
        if (mark->second.first)
            record.appName = mark->second.first;
        if (mark->second.second)
            record.bundleID = mark->second.second;
        lateInserted_.erase(mark);
    }
    persist(record);
}

void HistoryStore::markInserted(const Uuid& id, std::optional<std::string> appName, std::optional<std::string> bundleID)
{
    Change change(*this);
    load();
    const RecordSummary* stored = find(id);
    if (!stored) {
        // Kept for a later `add`; a second mark before then replaces the first.
        lateInserted_[id] = {std::move(appName), std::move(bundleID)};
        return;
    }
    std::optional<HistoryRecord> copy = read(*stored);
    // A record whose row cannot be read is left unchanged.
    if (!copy)
        return;
    copy->inserted = true;
    if (appName)
        copy->appName = std::move(appName);
    if (bundleID)
        copy->bundleID = std::move(bundleID);
    persist(*copy);
}

std::optional<HistoryRecord> HistoryStore::record(const Uuid& id)
{
    // A plain lock: reading changes no record, so there is no change handler to call.
    std::lock_guard lock(mutex_);
    load();
    if (const RecordSummary* stored = find(id))
        return read(*stored);
    return std::nullopt;
}

void HistoryStore::update(const HistoryRecord& record)
{
    Change change(*this);
    load();
    // Unlike `add`, an id that is not stored is ignored.
    if (!find(record.id))
        return;
    persist(record);
}

void HistoryStore::restoreVersion(const Uuid& id, std::ptrdiff_t index)
{
    Change change(*this);
    load();
    const RecordSummary* stored = find(id);
    std::optional<HistoryRecord> copy = stored ? read(*stored) : std::nullopt;
    if (!copy)
        return;
    copy->restoreVersion(index);
    persist(*copy);
}

void HistoryStore::deleteRecord(const Uuid& id)
{
    Change change(*this);
    load();
    std::optional<std::string> audio;
    // The audio name is taken before the summary is removed.
    if (const RecordSummary* stored = find(id))
        audio = stored->audioFile;
    remove({id});
    // Checked only after removal, so the removed record no longer counts as naming the file.
    if (audio)
        removeAudioIfUnnamed(*audio);
}

void HistoryStore::deleteAll()
{
    Change change(*this);
    load();
    std::vector<Uuid> ids;
    std::vector<std::string> audio;
    ids.reserve(records_.size());
    // Ids and names are gathered in one pass so that every row goes in one transaction.
    for (const auto& entry : records_.newestFirst()) {
        ids.push_back(entry.record.id);
        if (entry.record.audioFile)
            audio.push_back(*entry.record.audioFile);
    }
    remove(ids);
    // A name still held by an unreadable row keeps its file.
    for (const auto& name : audio)
        removeAudioIfUnnamed(name);
}

} // namespace orvane
