#pragma once

// The history's search index, kept in the history database beside the
// records: each record's final and raw texts case folded (table
// "search_keys"), with a trigram full-text index over them ("search_text").
// Triggers on "records" note every row written or removed, by this program or
// by any other that opens the file, in "search_pending"; `refresh` brings the
// keys up to date from those rows. The records table itself is not changed.
//
// A folded text contains a folded query exactly when the record's text
// contains the query ignoring case (TextServices::caseFolded on both sides).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/Uuid.h"
#include "core/history/HistoryRecord.h"
#include "core/history/Processors.h"
#include "core/history/SQLiteDatabase.h"

namespace orvane {
class SQLiteReaders;
}

namespace orvane::SearchIndex {

// The ids of the indexed records by the rowids of their keys, read from the
// database when first needed, so that a search reads neither the keys nor
// the records. It goes stale when `refresh` changes the keys or another
// connection writes the file, and is read again by `update`. Rows written by
// `refresh` are put in as they are written; the rows of removed keys may
// stay, as the full-text index never gives them.
class KeyRows {
public:
    // Reads the rows again when stale. Throws OrvaneError::storage.
    void update(SQLiteDatabase& db);
    // The ids of these key rows (ascending), in that order; unknown rows are
    // passed over. As of the last `update`.
    std::vector<Uuid> ids(std::span<const std::int64_t> rows) const;
    // How many rows are known.
    std::size_t size() const { return rows_.size(); }
    // The rowid of the known row numbered `index` (from 0, ascending), for
    // an index below size().
    std::int64_t rowAt(std::size_t index) const { return rows_[index].first; }
    // "PRAGMA data_version" of the file when the rows were read.
    std::int64_t dataVersion() const { return dataVersion_; }
    // The key row `row` now belongs to `id` (this connection wrote it).
    void put(std::int64_t row, const Uuid& id);
    void invalidate() { known_ = false; }

private:
    std::vector<std::pair<std::int64_t, Uuid>> rows_; // ascending by rowid
    bool known_ = false;
    std::int64_t dataVersion_ = 0;
};

// Creates the index's tables and triggers when they are missing; a new index
// takes every stored row as pending. Throws OrvaneError::storage.
void prepare(SQLiteDatabase& db);

// Indexes the pending rows, in one transaction, and tells `keys` the key rows
// it writes. Throws OrvaneError::storage; `keys` is then stale.
void refresh(SQLiteDatabase& db, KeyRows& keys);

// How many rows wait to be indexed. Throws OrvaneError::storage.
std::size_t pendingCount(SQLiteDatabase& db);

// Indexes at most `limit` of the pending rows (1 or more), oldest first, in
// one transaction, as `refresh` does: a long history a little at a time.
// Gives whether rows may remain pending. Throws OrvaneError::storage; `keys`
// is then stale.
bool refreshSome(SQLiteDatabase& db, KeyRows& keys, std::size_t limit);

// How a search over many keys is shared with readers of their own: the
// caller's connection reads the rows in rowid order and, when it comes past
// the first 1/`probedPart` of the key rows having taken `worthSharing` or
// longer while `processors` have some idle now, stops there; the rest is then
// split into parts of as many key rows, read at once by that connection and
// as many readers as there are idle processors. A search that stays quicker
// (few rows), or that comes there when no processor is idle, is read by the
// one statement to its end.
struct Sharing {
    SQLiteReaders* readers = nullptr;
    const Processors* processors = &Processors::machine(); // none: read alone
    // Searches over fewer key rows are read alone.
    std::size_t minimumRows = 16384;
    std::size_t probedPart = 16; // the first 1/16 of the rows
    std::chrono::microseconds worthSharing{300};
};

// The ids (as the records' documents give them) of the indexed records whose
// folded final or raw text contains `foldedNeedle`, in no order. Queries of
// three characters or more use the trigram index, and the few keys that hold
// U+0000 (where the index stops reading a text) are scanned besides; shorter
// ones and those holding U+0000 scan the keys. The index's reading and the
// scan are shared as `sharing` says (when a reader fails or another
// connection writes the file meanwhile, `db` reads alone). Throws
// OrvaneError::storage.
std::vector<Uuid> find(SQLiteDatabase& db, std::string_view foldedNeedle, KeyRows& keys, const Sharing& sharing = {});

// Whether the record's final or raw text contains the folded needle,
// ignoring case: what `find` answers, for one record in memory.
bool matches(const HistoryRecord& record, std::string_view foldedNeedle);

} // namespace orvane::SearchIndex
