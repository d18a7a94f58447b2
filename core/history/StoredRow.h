#pragma once

// The stored form of a history record: one row of the table "records", the
// record's id as text and its JSON document as a BLOB.

#include <optional>
#include <string_view>
#include <vector>

#include "core/history/HistoryRecord.h"
#include "core/history/SQLiteDatabase.h"

namespace orvane::StoredRow {

// Every stored row: its rowid and its JSON document.
inline constexpr std::string_view selectAll = "SELECT rowid, json FROM records";

// The values of the insert statement: the id text and the JSON bytes.
std::vector<SQLiteDatabase::Value> values(const HistoryRecord& record);

// The bytes of a column read in place (a BLOB or a text); empty for others.
std::string_view bytes(const SQLiteDatabase::ColumnView& column);

// The record a stored JSON document holds: the quick reading of the form this
// store writes, else the full one; nothing when neither reads it.
std::optional<HistoryRecord> decode(std::string_view json);

} // namespace orvane::StoredRow
