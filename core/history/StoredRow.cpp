/*
 * Converts records to and from the values of a row of the records table: the id text and the
 * record's JSON as BLOB bytes. decode tries RecordText's quick reading first, and only when it
 * fails the full JSON parse.
 */
#include "core/history/StoredRow.h"

#include "core/common/Json.h"
#include "core/history/RecordText.h"

namespace orvane::StoredRow {

std::vector<SQLiteDatabase::Value> values(const HistoryRecord& record)
{
    std::string text = json::dump(record.toJson());
    return {record.id.string(), SQLiteDatabase::Blob(text.begin(), text.end())};
}

std::string_view bytes(const SQLiteDatabase::ColumnView& column)
{
    if (const auto* blob = std::get_if<SQLiteDatabase::BlobView>(&column))
        return {reinterpret_cast<const char*>(blob->data()), blob->size()};
    if (const auto* text = std::get_if<std::string_view>(&column))
        return *text;
    return {};
}

std::optional<HistoryRecord> decode(std::string_view json)
{
    if (auto record = RecordText::read(json))
        return record;
    // Exceptions from parsing or from fromJson are caught, so a damaged document gives nothing
    // instead of throwing.
    try {
        return HistoryRecord::fromJson(json::parse(json));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace orvane::StoredRow
