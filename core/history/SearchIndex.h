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

#include <string_view>
#include <vector>

#include "core/common/Uuid.h"
#include "core/history/HistoryRecord.h"
#include "core/history/SQLiteDatabase.h"

namespace orvane::SearchIndex {

// Creates the index's tables and triggers when they are missing; a new index
// takes every stored row as pending. Throws OrvaneError::storage.
void prepare(SQLiteDatabase& db);

// Indexes the pending rows, in one transaction. Throws OrvaneError::storage.
void refresh(SQLiteDatabase& db);

// The ids (as the records' documents give them) of the indexed records whose
// folded final or raw text contains `foldedNeedle`, in no order. Queries of
// three characters or more use the trigram index; shorter ones scan the keys.
// Throws OrvaneError::storage.
std::vector<Uuid> find(SQLiteDatabase& db, std::string_view foldedNeedle);

// Whether the record's final or raw text contains the folded needle,
// ignoring case: what `find` answers, for one record in memory.
bool matches(const HistoryRecord& record, std::string_view foldedNeedle);

} // namespace orvane::SearchIndex
