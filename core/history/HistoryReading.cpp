// Reading the history: records by id, lists and searches.

#include <algorithm>
#include <thread>
#include <unordered_map>

#include "core/common/CoreLog.h"
#include "core/common/TextServices.h"
#include "core/history/HistoryStore.h"
#include "core/history/SQLiteDatabase.h"
#include "core/history/SQLiteReaders.h"
#include "core/history/SearchIndex.h"
#include "core/history/StoredRow.h"

namespace orvane {

namespace {

// Fetches one stored row by its rowid; its single column is expected to hold the encoded record as
// a blob.
constexpr std::string_view selectRow = "SELECT json FROM records WHERE rowid = ?";
// From this many records on, a reading goes through the whole table once.
constexpr std::size_t rowsReadOneByOne = 2000;

} // namespace

// Looks in unsaved_ first, because its in-memory record is newer than the stored row. Row 0 means
// the record has no row to read.
std::optional<HistoryRecord> HistoryStore::read(const RecordSummary& summary)
{
    if (auto kept = unsaved_.find(summary.id); kept != unsaved_.end())
        return kept->second;
    if (!db_ || summary.row == 0)
        return std::nullopt;
    std::optional<HistoryRecord> record;
    try {
        db_->forEachRow(selectRow, {summary.row}, [&](std::span<const SQLiteDatabase::ColumnView> row) {
            if (std::holds_alternative<SQLiteDatabase::BlobView>(row[0]))
                record = StoredRow::decode(StoredRow::bytes(row[0]));
        });
    } catch (const std::exception& error) {
        // A storage failure is recorded through setStorageError and reported as a missing record
        // rather than thrown.
        setStorageError(error);
        return std::nullopt;
    }
    // A row that another program changed since loading is not this record.
    if (!record || record->id != summary.id)
        return std::nullopt;
    return record;
}

// Returns the records in the order of `ids` and drops ids that are unknown or cannot be read.
// Below 2000 ids, or without a database, each record is read on its own.
std::vector<HistoryRecord> HistoryStore::readAll(std::span<const Uuid> ids)
{
    std::vector<HistoryRecord> list;
    list.reserve(ids.size());
    if (!db_ || ids.size() < rowsReadOneByOne) {
        for (const Uuid& id : ids)
            if (const RecordSummary* summary = find(id))
                if (auto record = read(*summary))
                    list.push_back(std::move(*record));
        return list;
    }
    // Many records: one pass over the table, in large blocks, rather than a
    // lookup for each.
    std::vector<std::optional<HistoryRecord>> found(ids.size());
    // Maps each wanted rowid to its index in `ids`, so the single pass can place every decoded row
    // in the caller's order within `found`.
    std::unordered_map<std::int64_t, std::size_t> wanted;
    wanted.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const RecordSummary* summary = find(ids[i]);
        if (!summary)
            continue;
        if (auto kept = unsaved_.find(summary->id); kept != unsaved_.end())
            found[i] = kept->second;
        else if (summary->row != 0)
            wanted.emplace(summary->row, i);
    }
    try {
        db_->forEachRow(
            StoredRow::selectAll, {},
            [&](std::span<const SQLiteDatabase::ColumnView> row) {
                // In StoredRow::selectAll the rowid is the first column and the encoded record the
                // second.
                const auto* rowid = std::get_if<std::int64_t>(&row[0]);
                const auto slot = rowid ? wanted.find(*rowid) : wanted.end();
                if (slot == wanted.end() || !std::holds_alternative<SQLiteDatabase::BlobView>(row[1]))
                    return;
                auto record = StoredRow::decode(StoredRow::bytes(row[1]));
                // The id check rejects a row that no longer holds this record, as read() does.
                if (record && record->id == ids[slot->second])
                    found[slot->second] = std::move(record);
            },
            SQLiteDatabase::Reading::inBlocks);
    } catch (const std::exception& error) {
        // A failure part way still returns the records found until then, along with those from
        // unsaved_.
        setStorageError(error);
    }
    for (auto& record : found)
        if (record)
            list.push_back(std::move(*record));
    return list;
}

// Returns ids newest first and takes no lock itself. The public methods call it while holding
// mutex_, after load().
std::vector<Uuid> HistoryStore::orderedIDs() const
{
    std::vector<Uuid> ids;
    ids.reserve(records_.size());
    for (const auto& entry : records_.newestFirst())
        ids.push_back(entry.record.id);
    return ids;
}

// Expects a trimmed, case-folded needle. Without a database or a built index it scans every
// record, and a failing index query is logged and falls back to the same scan.
std::vector<Uuid> HistoryStore::matchingIDs(std::string_view foldedNeedle)
{
    if (!db_ || !indexed_)
        return scan(foldedNeedle);
    std::vector<Uuid> hits;
    try {
        SearchIndex::refresh(*db_, keyRows_);
        hits = SearchIndex::find(*db_, foldedNeedle, keyRows_, {.readers = searchReaders()});
    } catch (const std::exception& error) {
        CoreLog::warn(std::string("История: поиск без указателя · ") + error.what());
        return scan(foldedNeedle);
    }
    // The index knows the rows; a record whose latest state did not reach
    // its row is matched in memory.
    if (!unsaved_.empty()) {
        std::erase_if(hits, [&](const Uuid& id) { return unsaved_.contains(id); });
        for (const auto& [id, record] : unsaved_)
            if (SearchIndex::matches(record, foldedNeedle))
                hits.push_back(id);
    }
    return records_.newestFirst(hits);
}

// Decides once whether to open extra reading connections, and releaseSearchMemory resets that
// choice. Returns null when no readers are used.
SQLiteReaders* HistoryStore::searchReaders()
{
    if (readersChosen_)
        return readers_.get();
    readersChosen_ = true;
    // Up to three besides the store's own connection, as many as there are
    // idle processors when a search is long (see SearchIndex::Sharing). Only
    // with the WAL journal: in another mode a new connection may wait for the
    // store's (it asks for WAL when it opens).
    const std::size_t count = std::min<std::size_t>(3, std::max(std::thread::hardware_concurrency(), 1u) - 1);
    // With 8 processors the count is min(3, 7) = 3 readers. With one processor, or an unknown
    // count (0), it is 0 and no readers are opened.
    if (count > 0 && db_->usesWal())
        readers_ = std::make_unique<SQLiteReaders>(databasePath(), count);
    return readers_.get();
}

// The fallback search reads every record in full, newest first, and matches it in memory, at the
// cost of one row read per record.
std::vector<Uuid> HistoryStore::scan(std::string_view foldedNeedle)
{
    std::vector<Uuid> ids;
    for (const Uuid& id : orderedIDs())
        if (auto record = read(*find(id)); record && SearchIndex::matches(*record, foldedNeedle))
            ids.push_back(id);
    return ids;
}

std::vector<HistoryRecord> HistoryStore::all()
{
    std::lock_guard lock(mutex_);
    load();
    return readAll(orderedIDs());
}

std::size_t HistoryStore::count()
{
    std::lock_guard lock(mutex_);
    load();
    return records_.size();
}

// Counts records strictly older than `limit` from the in-memory summaries, without reading any
// row.
std::size_t HistoryStore::countBefore(Date limit)
{
    std::lock_guard lock(mutex_);
    load();
    std::size_t older = 0;
    for (const auto& entry : records_.newestFirst())
        if (entry.record.date < limit)
            ++older;
    return older;
}

// A record that cannot be read is skipped and the next older one is taken, so up to `count`
// readable records come back, newest first. A count of 0 gives an empty list.
std::vector<HistoryRecord> HistoryStore::newest(std::size_t count)
{
    std::lock_guard lock(mutex_);
    load();
    std::vector<HistoryRecord> list;
    list.reserve(std::min(count, records_.size()));
    for (const auto& entry : records_.newestFirst()) {
        if (list.size() == count)
            break;
        if (auto record = read(entry.record))
            list.push_back(std::move(*record));
    }
    return list;
}

std::vector<Uuid> HistoryStore::ids()
{
    std::lock_guard lock(mutex_);
    load();
    return orderedIDs();
}

HistoryOutline HistoryStore::outline()
{
    std::lock_guard lock(mutex_);
    load();
    HistoryOutline outline;
    outline.entries.reserve(records_.size());
    for (const auto& entry : records_.newestFirst()) {
        const RecordSummary& r = entry.record;
        // The mode and engine fields are numbers into names_, which is copied whole below so the
        // outline can resolve them.
        outline.entries.push_back({r.id, r.date, r.modeName, r.engineID, r.words, r.audioDuration});
    }
    outline.names = names_.names();
    return outline;
}

std::vector<HistoryRecord> HistoryStore::records(std::span<const Uuid> ids)
{
    std::lock_guard lock(mutex_);
    load();
    return readAll(ids);
}

// A query made only of spaces lists every record; otherwise the trimmed query is case-folded
// before matching.
std::vector<HistoryRecord> HistoryStore::search(std::string_view query)
{
    std::lock_guard lock(mutex_);
    load();
    std::string trimmed = TextServices::trimmedSpaces(query);
    if (trimmed.empty())
        return readAll(orderedIDs());
    return readAll(matchingIDs(TextServices::caseFolded(trimmed)));
}

void HistoryStore::releaseSearchMemory()
{
    std::lock_guard lock(mutex_);
    readers_.reset();
    // Clearing the choice lets the next search open readers again, if the processors and journal
    // allow it.
    readersChosen_ = false;
    if (db_)
        db_->releaseMemory();
}

bool HistoryStore::keepsSearchReaders()
{
    std::lock_guard lock(mutex_);
    return readers_ != nullptr;
}

// Works like search() but returns only ids, so no record is read unless the search falls back to a
// scan.
std::vector<Uuid> HistoryStore::matching(std::string_view query)
{
    std::lock_guard lock(mutex_);
    load();
    std::string trimmed = TextServices::trimmedSpaces(query);
    if (trimmed.empty())
        return orderedIDs();
    return matchingIDs(TextServices::caseFolded(trimmed));
}

} // namespace orvane
