#include "core/history/SearchIndex.h"

#include <string>

#include "core/common/TextServices.h"
#include "core/history/StoredRow.h"

namespace orvane::SearchIndex {

namespace {

constexpr std::string_view schema[] = {
    "CREATE TABLE IF NOT EXISTS search_pending (row INTEGER PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS search_keys (id TEXT NOT NULL, final TEXT NOT NULL, raw TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS search_keys_id ON search_keys (id)",
    "CREATE VIRTUAL TABLE IF NOT EXISTS search_text USING fts5(final, raw, content='search_keys', "
    "content_rowid='rowid', tokenize='trigram case_sensitive 1')",
    "CREATE TRIGGER IF NOT EXISTS search_keys_added AFTER INSERT ON search_keys BEGIN "
    "INSERT INTO search_text (rowid, final, raw) VALUES (new.rowid, new.final, new.raw); END",
    "CREATE TRIGGER IF NOT EXISTS search_keys_removed AFTER DELETE ON search_keys BEGIN "
    "INSERT INTO search_text (search_text, rowid, final, raw) VALUES ('delete', old.rowid, old.final, old.raw); END",
    // Plain SQL only: any program that writes the records runs them.
    "CREATE TRIGGER IF NOT EXISTS records_added AFTER INSERT ON records BEGIN "
    "INSERT OR IGNORE INTO search_pending (row) VALUES (new.rowid); END",
    "CREATE TRIGGER IF NOT EXISTS records_changed AFTER UPDATE ON records BEGIN "
    "INSERT OR IGNORE INTO search_pending (row) VALUES (old.rowid); "
    "INSERT OR IGNORE INTO search_pending (row) VALUES (new.rowid); END",
    "CREATE TRIGGER IF NOT EXISTS records_removed AFTER DELETE ON records BEGIN "
    "INSERT OR IGNORE INTO search_pending (row) VALUES (old.rowid); END",
};

// Runs `work` inside one transaction that takes the write lock at once.
template <typename Work>
void inTransaction(SQLiteDatabase& db, Work&& work)
{
    db.execute("BEGIN IMMEDIATE");
    try {
        work();
        db.execute("COMMIT");
    } catch (...) {
        try {
            db.execute("ROLLBACK");
        } catch (const std::exception&) {
        }
        throw;
    }
}

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

// A query of the full-text index for one literal phrase.
std::string phrase(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

void prepare(SQLiteDatabase& db)
{
    if (!db.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'search_pending'").empty())
        return;
    inTransaction(db, [&] {
        for (const auto statement : schema)
            db.execute(statement);
        db.execute("INSERT OR IGNORE INTO search_pending (row) SELECT rowid FROM records");
    });
}

void refresh(SQLiteDatabase& db)
{
    if (db.query("SELECT 1 FROM search_pending LIMIT 1").empty())
        return;
    inTransaction(db, [&] {
        // Rows in the order they were written: of two rows with one record
        // id, the later one is the record, as at loading.
        db.forEachRow("SELECT p.row, r.json FROM search_pending p LEFT JOIN records r ON r.rowid = p.row ORDER BY p.row",
            {}, [&](std::span<const SQLiteDatabase::ColumnView> columns) {
                const auto* row = std::get_if<std::int64_t>(&columns[0]);
                if (!row)
                    return;
                db.execute("DELETE FROM search_keys WHERE rowid = ?", {*row});
                const auto* json = std::get_if<SQLiteDatabase::BlobView>(&columns[1]);
                auto record = json ? StoredRow::decode(StoredRow::bytes(columns[1])) : std::nullopt;
                if (!record)
                    return;
                const std::string id = record->id.string();
                std::string final = TextServices::caseFolded(record->finalText);
                std::string raw = TextServices::caseFolded(record->rawText);
                // The raw text is kept only where it differs.
                if (raw == final)
                    raw.clear();
                db.execute("DELETE FROM search_keys WHERE id = ?", {id});
                db.execute("INSERT INTO search_keys (rowid, id, final, raw) VALUES (?, ?, ?, ?)",
                    {*row, id, std::move(final), std::move(raw)});
            });
        db.execute("DELETE FROM search_pending");
    });
}

std::vector<Uuid> find(SQLiteDatabase& db, std::string_view foldedNeedle)
{
    std::vector<Uuid> ids;
    auto collect = [&](std::span<const SQLiteDatabase::ColumnView> columns) {
        if (const auto* text = std::get_if<std::string_view>(&columns[0]))
            if (auto id = Uuid::parse(*text))
                ids.push_back(*id);
    };
    if (characterCount(foldedNeedle) >= 3) {
        db.forEachRow("SELECT k.id FROM search_text JOIN search_keys k ON k.rowid = search_text.rowid "
                      "WHERE search_text MATCH ?",
            {phrase(foldedNeedle)}, collect);
    } else {
        db.forEachRow("SELECT id FROM search_keys WHERE instr(final, ?1) > 0 OR instr(raw, ?1) > 0",
            {std::string(foldedNeedle)}, collect);
    }
    return ids;
}

bool matches(const HistoryRecord& record, std::string_view foldedNeedle)
{
    return TextServices::caseFolded(record.finalText).find(foldedNeedle) != std::string::npos
        || TextServices::caseFolded(record.rawText).find(foldedNeedle) != std::string::npos;
}

} // namespace orvane::SearchIndex
