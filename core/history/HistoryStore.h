#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/common/Dates.h"
#include "core/common/OrvaneError.h"
#include "core/common/Uuid.h"
#include "core/history/HistoryOutline.h"
#include "core/history/HistoryRecord.h"
#include "core/history/RecordSummary.h"
#include "core/history/RecordTable.h"
#include "core/history/SearchIndex.h"

namespace orvane {

class SQLiteDatabase;

// The one owner of the dictation history. Every record is stored as one JSON
// document in "history.sqlite" inside `directory`; memory keeps a small
// summary of each (id, date, audio file, row) in date order, and a record's
// texts are read from the table when asked for, so that a history of tens of
// thousands of records costs a few megabytes. A search index in the same
// file answers searches (see SearchIndex). Recordings are files in
// `directory`/"Sessions". All operations run one at a time (callers on other
// threads wait) and none throws: a storage failure is kept in
// `storageError()` and logged, and what callers read always holds the result.
//
// The store loads at its first operation (other than `storageError()` and
// `audioURL()`). A history stored without its search index (written by an
// older build) gets it on a thread of the store's own, a few rows at a time
// between other operations; until it is whole, searches read the records. When the database cannot be opened the store keeps its
// records in memory only and says so through `storageError()` and the log.
class HistoryStore {
public:
    // Pending rows of the search index up to this many are indexed while the
    // store loads; more are indexed in the background, a batch at a time.
    static constexpr std::size_t indexedAtOnce = 500;
    static constexpr std::size_t indexedPerBatch = 200;
    static constexpr std::chrono::milliseconds pauseBetweenBatches{20};

    // Creates `directory`/"Sessions" (and missing parents); opens nothing.
    explicit HistoryStore(std::filesystem::path directory);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::filesystem::path& directory() const { return directory_; }
    const std::filesystem::path& audioDirectory() const { return audioDirectory_; }

    // The last storage failure; does not load.
    std::optional<OrvaneError> storageError() const;

    // Every record, newest `date` first. Reads the whole history: lists
    // that show part of it take `ids()` or `newest()` and read `records()`.
    std::vector<HistoryRecord> all();
    // How many records there are.
    std::size_t count();
    // How many records are dated before `limit` (the records a purge with
    // that limit removes).
    std::size_t countBefore(Date limit);
    // The newest `count` records (fewer when there are fewer), newest first.
    std::vector<HistoryRecord> newest(std::size_t count);
    // The ids of every record, newest first (the order of all()).
    std::vector<Uuid> ids();
    // Every record's id, date, mode, engine, words and audio length, newest
    // first: from memory, without reading a record.
    HistoryOutline outline();
    // The records with these ids in the order given; ids that are not
    // stored are passed over.
    std::vector<HistoryRecord> records(std::span<const Uuid> ids);
    // Stores a new record (or replaces one with its id), applying an
    // insertion mark that arrived before it.
    void add(HistoryRecord record);
    // Marks a record inserted now, or when it is added later. Absent names
    // keep the record's own.
    void markInserted(const Uuid& id, std::optional<std::string> appName, std::optional<std::string> bundleID);
    std::optional<HistoryRecord> record(const Uuid& id);
    // Replaces a stored record; a record that was never added is ignored.
    void update(const HistoryRecord& record);
    // Makes a stored version of a record current (see HistoryRecord::restoreVersion).
    void restoreVersion(const Uuid& id, std::ptrdiff_t index);
    // Removes a record and its audio file.
    void deleteRecord(const Uuid& id);
    // Removes every record and their audio files.
    void deleteAll();
    // Records whose final or raw text contains the query, ignoring case,
    // newest first. A query that is blank after trimming gives all().
    std::vector<HistoryRecord> search(std::string_view query);
    // The ids of the records search() gives, in its order, without reading them.
    std::vector<Uuid> matching(std::string_view query);
    // Gives back the memory searches keep from one to the next: the reader
    // threads with their connections and the pages the store's connection
    // cached. The next search makes them again. For when no one searches
    // for a while (the history window closed).
    void releaseSearchMemory();
    // Whether searches keep reader threads now.
    bool keepsSearchReaders();

    // Where the record's audio is, when the file exists; does not load.
    std::optional<std::filesystem::path> audioURL(const HistoryRecord& record) const;

    // Turns recordings left without a record by a crash into records marked
    // `recovered`; returns how many. Deletes nothing.
    int recoverOrphans(Date now);
    // Applies the retention settings: old audio, old records, and old files
    // that no record names.
    void purge(int textDays, int audioDays, Date now);

    // Called after each operation that added, replaced or removed a record,
    // on the thread that ran it, once the store takes other calls again. Set
    // it before the store is used from other threads.
    void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

private:
    // Holds the store's lock through one operation that may change records;
    // when it did, the change handler is called after the lock is released.
    class Change {
    public:
        explicit Change(HistoryStore& store);
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        HistoryStore& store_;
        std::unique_lock<std::mutex> lock_;
    };

    std::filesystem::path databasePath() const { return directory_ / "history.sqlite"; }

    void load();
    // Builds the search index a batch at a time (the indexing thread).
    void indexInBackground();
    // How many records the table holds at most, for reserving memory.
    std::size_t expectedRecords(SQLiteDatabase& db) const;
    void importLegacyJSON();
    void persist(const HistoryRecord& record);
    // Writes several records in one transaction.
    void persistAll(const std::vector<HistoryRecord>& records);
    void remove(const std::vector<Uuid>& ids);
    // Writes one row; gives its rowid, or 0 after a failure (reported).
    std::int64_t write(const HistoryRecord& record);
    void retryUnsaved();
    void setStorageError(const OrvaneError& error);
    void setStorageError(const std::exception& error);

    // Records.
    const RecordSummary* find(const Uuid& id) const;
    std::optional<HistoryRecord> read(const RecordSummary& summary);
    void put(RecordSummary&& summary);
    std::vector<HistoryRecord> readAll(std::span<const Uuid> ids);
    std::vector<Uuid> orderedIDs() const;
    // The ids of the records whose texts hold the folded needle, newest first.
    std::vector<Uuid> matchingIDs(std::string_view foldedNeedle);
    std::vector<Uuid> scan(std::string_view foldedNeedle);
    // The readers of searches (none without the WAL journal), made at the
    // first search; their threads start at the first long one.
    SQLiteReaders* searchReaders();

    // Audio files.
    bool isNamed(const std::string& fileName) const;
    void countAudioNames() const;
    void countAudioName(const std::optional<std::string>& fileName, int change) const;
    void removeAudioIfUnnamed(const std::string& fileName);

    const std::filesystem::path directory_;
    const std::filesystem::path audioDirectory_;

    mutable std::mutex mutex_;
    RecordTable<RecordSummary> records_;
    RecordNames names_;
    // How many records name each file; counted at the first question about a
    // file (loading does not need it) and kept up to date from then on.
    mutable std::unordered_map<std::string, int> audioNames_;
    mutable bool audioNamesCounted_ = false;
    // Audio files named by records that are stored but did not load in this
    // run (rows of the table that could not be read, a legacy file whose
    // import failed): they are never treated as unnamed.
    std::unordered_set<std::string> unloadedAudio_;
    // Records whose latest state has not reached the table (every record when
    // no database is open): memory holds them whole.
    std::unordered_map<Uuid, HistoryRecord> unsaved_;
    bool loaded_ = false;
    std::unique_ptr<SQLiteDatabase> db_;
    // The search index is usable (searches scan the records otherwise).
    bool indexed_ = false;
    // Builds the index of a history stored without it; stopped by the destructor.
    std::thread indexer_;
    std::atomic<bool> stopIndexing_ = false;
    SearchIndex::KeyRows keyRows_;
    // Connections that read parts of a long search at once (SearchIndex::find).
    std::unique_ptr<SQLiteReaders> readers_;
    bool readersChosen_ = false;
    std::optional<OrvaneError> storageError_;
    std::unordered_map<Uuid, std::pair<std::optional<std::string>, std::optional<std::string>>> lateInserted_;
    std::function<void()> changeHandler_;
    // The running operation added, replaced or removed a record.
    bool changed_ = false;
};

} // namespace orvane
