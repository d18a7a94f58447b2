#include "core/history/SearchIndex.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/common/CoreLog.h"
#include "core/common/TextServices.h"
#include "core/history/SQLiteReaders.h"
#include "core/history/StoredRow.h"

namespace orvane::SearchIndex {

namespace {

// The trigram tokenizer reads a text only up to its first U+0000, so the keys
// that hold one are listed apart: a search looks through them as they are.
constexpr std::string_view nulKeys = "CREATE INDEX IF NOT EXISTS search_keys_nul ON search_keys (row) "
                                     "WHERE instr(final, char(0)) > 0 OR instr(raw, char(0)) > 0";

constexpr std::string_view schema[] = {
    "CREATE TABLE IF NOT EXISTS search_pending (row INTEGER PRIMARY KEY)",
    // `row` is the rowid of the record's row; `source` a fingerprint of the
    // texts the keys were folded from, so that a row written again with the
    // same texts (a changed flag, a removed recording) is not folded again.
    "CREATE TABLE IF NOT EXISTS search_keys (id TEXT NOT NULL UNIQUE, row INTEGER NOT NULL, source INTEGER NOT NULL, "
    "final TEXT NOT NULL, raw TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS search_keys_row ON search_keys (row)",
    nulKeys,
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

// An index of an earlier layout goes whole; the new one is built from the rows.
constexpr std::string_view dropEarlier[] = {
    "DROP TRIGGER IF EXISTS records_added",
    "DROP TRIGGER IF EXISTS records_changed",
    "DROP TRIGGER IF EXISTS records_removed",
    "DROP TABLE IF EXISTS search_text",
    "DROP TABLE IF EXISTS search_keys",
    "DROP TABLE IF EXISTS search_pending",
};

// FNV-1a over both texts with their lengths: the same texts give the same
// number in every build.
std::int64_t fingerprint(const HistoryRecord& record)
{
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&](std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    };
    for (const std::string* text : {&record.finalText, &record.rawText}) {
        add(std::to_string(text->size()));
        add(":");
        add(*text);
    }
    return static_cast<std::int64_t>(hash);
}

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
    if (!db.query("SELECT 1 FROM pragma_table_info('search_keys') WHERE name = 'source'").empty()
        && !db.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'search_pending'").empty()) {
        // An index made before the keys with U+0000 were listed gets the list.
        if (db.query("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'search_keys_nul'").empty())
            db.execute(nulKeys);
        return;
    }
    inTransaction(db, [&] {
        for (const auto statement : dropEarlier)
            db.execute(statement);
        for (const auto statement : schema)
            db.execute(statement);
        db.execute("INSERT OR IGNORE INTO search_pending (row) SELECT rowid FROM records");
    });
}

namespace {

// Indexes the first `limit` pending rows that hold a record (all of them for
// 0) and forgets the pending rows up to the last of them; gives whether rows
// may remain.
bool refreshPending(SQLiteDatabase& db, KeyRows& keys, std::size_t limit)
{
    bool more = false;
    inTransaction(db, [&] {
        std::size_t seen = 0;
        std::int64_t last = std::numeric_limits<std::int64_t>::max();
        // Rows in the order they were written: of two rows with one record
        // id, the later one is the record, as at loading.
        db.forEachRow("SELECT p.row, r.json FROM search_pending p JOIN records r ON r.rowid = p.row ORDER BY p.row "
                      "LIMIT ?",
            {limit == 0 ? std::int64_t{-1} : static_cast<std::int64_t>(limit)},
            [&](std::span<const SQLiteDatabase::ColumnView> columns) {
                const auto* row = std::get_if<std::int64_t>(&columns[0]);
                if (!row)
                    return;
                ++seen;
                last = *row;
                const bool blob = std::holds_alternative<SQLiteDatabase::BlobView>(columns[1]);
                auto record = blob ? StoredRow::decode(StoredRow::bytes(columns[1])) : std::nullopt;
                if (!record) {
                    db.execute("DELETE FROM search_keys WHERE row = ?", {*row});
                    return;
                }
                const std::string id = record->id.string();
                const std::int64_t source = fingerprint(*record);
                const auto known = db.query("SELECT source FROM search_keys WHERE id = ?", {id});
                if (!known.empty() && known[0][0] == SQLiteDatabase::Value(source)) {
                    db.execute("UPDATE search_keys SET row = ? WHERE id = ?", {*row, id});
                    return;
                }
                std::string final = TextServices::caseFolded(record->finalText);
                std::string raw = TextServices::caseFolded(record->rawText);
                // The raw text is kept only where it differs.
                if (raw == final)
                    raw.clear();
                db.execute("DELETE FROM search_keys WHERE id = ?", {id});
                db.execute("INSERT INTO search_keys (id, row, source, final, raw) VALUES (?, ?, ?, ?, ?)",
                    {id, *row, source, std::move(final), std::move(raw)});
                keys.put(db.lastInsertedRow(), record->id);
            });
        more = limit != 0 && seen == limit;
        if (!more)
            last = std::numeric_limits<std::int64_t>::max();
        // Rows removed since: their keys go, unless a later row took them over.
        db.execute("DELETE FROM search_keys WHERE row IN (SELECT row FROM search_pending "
                   "WHERE row <= ?1 AND row NOT IN (SELECT rowid FROM records))",
            {last});
        db.execute("DELETE FROM search_pending WHERE row <= ?", {last});
    });
    return more;
}

constexpr std::string_view shortRows = "SELECT rowid FROM search_keys WHERE rowid >= ?2 AND rowid <= ?3 "
                                       "AND (instr(final, ?1) > 0 OR instr(raw, ?1) > 0) ORDER BY rowid";
// Reads the keys with U+0000 alone (the planner, left to itself, would rather
// scan every key in rowid order); the condition is the index's own.
constexpr std::string_view nulRows
    = "SELECT rowid FROM search_keys INDEXED BY search_keys_nul WHERE (instr(final, char(0)) > 0 OR instr(raw, "
      "char(0)) > 0) AND (instr(final, ?1) > 0 OR instr(raw, ?1) > 0) ORDER BY rowid";
constexpr std::string_view phraseRows = "SELECT rowid FROM search_text WHERE search_text MATCH ?1 "
                                        "AND rowid >= ?2 AND rowid <= ?3 ORDER BY rowid";
constexpr std::int64_t firstRow = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t lastRow = std::numeric_limits<std::int64_t>::max();

std::int64_t fileVersion(SQLiteDatabase& db)
{
    const std::vector<std::int64_t> version = db.integers("PRAGMA data_version");
    return version.empty() ? -1 : version.front();
}

// A search statement: the rows of query ?1 with rowids from ?2 to ?3, in
// rowid order. A scan reads every key whatever it finds, so what it will
// cost is known before it starts.
struct RangeQuery {
    std::string_view statement;
    std::string query;
    bool scan = false;
};

// The ids of the query's rows among the key rows numbered from `from` up to
// `to`: the rowid range from the first of them (any smaller for the first key
// row) to just before the row numbered `to` (any larger for the last), so
// that parts next to each other leave no rowid out.
std::vector<Uuid> idsBetween(
    SQLiteDatabase& db, const RangeQuery& search, const KeyRows& keys, std::size_t from, std::size_t to)
{
    if (from >= to)
        return {};
    const std::int64_t low = from == 0 ? firstRow : keys.rowAt(from);
    const std::int64_t high = to >= keys.size() ? lastRow : keys.rowAt(to) - 1;
    return keys.ids(db.integers(search.statement, {search.query, low, high}));
}

// The ids of the query's rows from the key row numbered `first` on, read at
// once by `db` and the first `helpers` readers: each takes as many key rows,
// `db` counting the `first` rows it read before. Nothing when a reader
// failed.
std::optional<std::vector<Uuid>> shared(SQLiteDatabase& db, const RangeQuery& search, const KeyRows& keys,
    std::size_t first, SQLiteReaders& readers, std::size_t helpers)
{
    const std::size_t parts = helpers + 1;
    const std::size_t count = keys.size();
    // Part p holds the key rows numbered from start[p] up to start[p + 1].
    std::vector<std::size_t> start(parts + 1, count);
    start[0] = first;
    start[1] = std::max(first, count / parts);
    for (std::size_t p = 2; p < parts; ++p)
        start[p] = start[1] + (count - start[1]) * (p - 1) / (parts - 1);
    std::vector<std::vector<Uuid>> found(parts);
    auto read = [&](SQLiteDatabase& on, std::size_t part) {
        found[part] = idsBetween(on, search, keys, start[part], start[part + 1]);
    };
    try {
        readers.run(
            [&](SQLiteDatabase& reader, std::size_t index) { read(reader, index + 1); }, [&] { read(db, 0); }, helpers);
    } catch (const std::exception& error) {
        CoreLog::warn(std::string("История: поиск в один поток · ") + error.what());
        return std::nullopt;
    }
    std::vector<Uuid> ids;
    for (const auto& part : found)
        ids.insert(ids.end(), part.begin(), part.end());
    return ids;
}

} // namespace

std::size_t pendingCount(SQLiteDatabase& db)
{
    const std::vector<std::int64_t> count = db.integers("SELECT count(*) FROM search_pending");
    return count.empty() ? 0 : static_cast<std::size_t>(count.front());
}

bool refreshSome(SQLiteDatabase& db, KeyRows& keys, std::size_t limit)
{
    try {
        return refreshPending(db, keys, std::max<std::size_t>(limit, 1));
    } catch (...) {
        keys.invalidate();
        throw;
    }
}

void refresh(SQLiteDatabase& db, KeyRows& keys)
{
    if (db.query("SELECT 1 FROM search_pending LIMIT 1").empty())
        return;
    try {
        refreshPending(db, keys, 0);
    } catch (...) {
        keys.invalidate();
        throw;
    }
}

namespace {

// A scan reads every key whatever it finds, so it is shared from its start
// when processors are idle now. Nothing when it is not shared, a reader
// failed, or another connection wrote the file meanwhile.
std::optional<std::vector<Uuid>> scannedTogether(
    SQLiteDatabase& db, const RangeQuery& search, const KeyRows& keys, const Sharing& sharing)
{
    const std::size_t helpers = sharing.processors ? sharing.processors->now().idleFor(sharing.readers->size()) : 0;
    if (helpers == 0)
        return std::nullopt;
    std::optional<std::vector<Uuid>> ids = shared(db, search, keys, 0, *sharing.readers, helpers);
    if (!ids || fileVersion(db) != keys.dataVersion())
        return std::nullopt;
    return ids;
}

// One statement over all the rows: when it comes past the first part having
// taken `worthSharing` or longer (what the first part cost tells what the
// rest would), and processors are idle at that moment, it ends there and the
// rest is shared. Nothing when there is no first part to probe, or another
// connection wrote the file while the parts were read.
std::optional<std::vector<Uuid>> readProbing(
    SQLiteDatabase& db, const RangeQuery& search, KeyRows& keys, const Sharing& sharing)
{
    const std::size_t first = keys.size() / std::max<std::size_t>(sharing.probedPart, 1);
    if (first >= keys.size())
        return std::nullopt;
    const std::int64_t boundary = first == 0 ? firstRow : keys.rowAt(first);
    const auto started = std::chrono::steady_clock::now();
    bool passed = false;
    std::size_t helpers = 0;
    const std::vector<std::int64_t> rows
        = db.integers(search.statement, {search.query, firstRow, lastRow}, [&](std::int64_t row) {
              if (row < boundary || passed)
                  return true;
              passed = true;
              if (std::chrono::steady_clock::now() - started >= sharing.worthSharing && sharing.processors)
                  helpers = sharing.processors->now().idleFor(sharing.readers->size());
              return helpers == 0;
          });
    if (helpers == 0) {
        keys.update(db);
        return keys.ids(rows);
    }
    std::vector<Uuid> ids = keys.ids(rows);
    std::optional<std::vector<Uuid>> rest = shared(db, search, keys, first, *sharing.readers, helpers);
    if (!rest)
        rest = idsBetween(db, search, keys, first, keys.size());
    ids.insert(ids.end(), rest->begin(), rest->end());
    // Each part was read in a transaction of its own: they agree with each
    // other and with the keys when no other connection wrote the file
    // meanwhile.
    if (fileVersion(db) != keys.dataVersion())
        return std::nullopt;
    return ids;
}

// The ids of the rows the search finds over all the keys, shared as
// `sharing` says.
std::vector<Uuid> idsOf(SQLiteDatabase& db, const RangeQuery& search, KeyRows& keys, const Sharing& sharing)
{
    if (sharing.readers && sharing.readers->size() > 0) {
        keys.update(db);
        if (keys.size() >= std::max<std::size_t>(sharing.minimumRows, 1)) {
            std::optional<std::vector<Uuid>> ids
                = search.scan ? scannedTogether(db, search, keys, sharing) : readProbing(db, search, keys, sharing);
            if (ids)
                return *ids;
        }
    }
    const std::vector<std::int64_t> rows = db.integers(search.statement, {search.query, firstRow, lastRow});
    keys.update(db);
    return keys.ids(rows);
}

} // namespace

std::vector<Uuid> find(SQLiteDatabase& db, std::string_view foldedNeedle, KeyRows& keys, const Sharing& sharing)
{
    // The full-text query ends at a U+0000 as the index's texts do: a needle
    // holding one is looked for in the keys themselves.
    if (characterCount(foldedNeedle) < 3 || foldedNeedle.find('\0') != std::string_view::npos)
        return idsOf(db, {shortRows, std::string(foldedNeedle), true}, keys, sharing);
    std::vector<Uuid> ids = idsOf(db, {phraseRows, phrase(foldedNeedle)}, keys, sharing);
    // The needle may stand after a U+0000, where the index does not reach.
    const std::vector<std::int64_t> rows = db.integers(nulRows, {std::string(foldedNeedle)});
    if (rows.empty())
        return ids;
    keys.update(db);
    for (const Uuid& id : keys.ids(rows))
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    return ids;
}

void KeyRows::put(std::int64_t row, const Uuid& id)
{
    if (!known_)
        return;
    if (rows_.empty() || rows_.back().first < row) {
        rows_.emplace_back(row, id);
        return;
    }
    auto at
        = std::lower_bound(rows_.begin(), rows_.end(), row, [](const auto& e, std::int64_t r) { return e.first < r; });
    if (at != rows_.end() && at->first == row)
        at->second = id;
    else
        rows_.emplace(at, row, id);
}

void KeyRows::update(SQLiteDatabase& db)
{
    const std::int64_t version = fileVersion(db);
    if (known_ && version == dataVersion_)
        return;
    rows_.clear();
    // The unique index on the ids holds the rowids too: the keys' texts are not read.
    db.forEachRow("SELECT rowid, id FROM search_keys", {}, [&](std::span<const SQLiteDatabase::ColumnView> columns) {
        const auto* row = std::get_if<std::int64_t>(&columns[0]);
        const auto* text = std::get_if<std::string_view>(&columns[1]);
        if (!row || !text)
            return;
        if (auto id = Uuid::parse(*text))
            rows_.emplace_back(*row, *id);
    });
    std::sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    known_ = version != -1;
    dataVersion_ = version;
}

std::vector<Uuid> KeyRows::ids(std::span<const std::int64_t> rows) const
{
    // Both lists ascend: each row is looked for from where the last one was
    // found, in steps that double.
    std::vector<Uuid> ids;
    ids.reserve(rows.size());
    const auto before = [](const std::pair<std::int64_t, Uuid>& e, std::int64_t r) { return e.first < r; };
    auto next = rows_.begin();
    for (const std::int64_t row : rows) {
        std::ptrdiff_t step = 1;
        while (step < rows_.end() - next && next[step].first < row)
            step *= 2;
        next = std::lower_bound(next, next + std::min(step + 1, rows_.end() - next), row, before);
        if (next == rows_.end())
            break;
        if (next->first == row)
            ids.push_back(next->second);
    }
    return ids;
}

bool matches(const HistoryRecord& record, std::string_view foldedNeedle)
{
    return TextServices::caseFolded(record.finalText).find(foldedNeedle) != std::string::npos
        || TextServices::caseFolded(record.rawText).find(foldedNeedle) != std::string::npos;
}

} // namespace orvane::SearchIndex
