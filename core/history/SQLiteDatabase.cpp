/*
 * Wraps one SQLite connection opened through the read-ahead VFS, after switching off SQLite's
 * memory counting once per process. prepare() compiles a statement and binds the values by
 * position. execute(), forEachRow() and integers() step that statement, then check both the step
 * result and finalize()'s result. query() is built on forEachRow() and copies every column view
 * into an owned Value. Each failure goes through fail(), which throws with the connection's latest
 * message. userVersion() and setUserVersion() catch those errors and log them instead.
 */
#include "core/history/SQLiteDatabase.h"

#include <climits>
#include <utility>

#include <sqlite3.h>

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/history/SQLiteReadAhead.h"

namespace orvane {

namespace {

// Strings and blobs are copied by SQLite during the bind call.
const sqlite3_destructor_type transient = SQLITE_TRANSIENT;

// A non-null address for binding empty text and blobs: a null pointer would
// bind NULL instead of a zero-length value.
const char emptyBytes[1] = {0};

// SQLite counts the memory it holds under one lock for the whole process
// unless told otherwise before it starts: connections that read on several
// threads at once would wait for each other at every allocation. Nothing
// here reads those counts. Too late (SQLite already started) changes nothing.
void uncountedMemory()
{
    // A function-local static is initialised only once, and C++ makes that thread-safe, so only
    // the first connection of the process calls sqlite3_config.
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)done;
}

} // namespace

// Owns one prepared statement. It can be moved so prepare() can return it. If a step fails or a
// visit throws, the destructor finalises it.
struct SQLiteDatabase::Statement {
    sqlite3_stmt* handle = nullptr;

    Statement() = default;
    Statement(Statement&& other) noexcept
        : handle(std::exchange(other.handle, nullptr))
    {
    }
    Statement& operator=(Statement&&) = delete;
    ~Statement()
    {
        if (handle)
            sqlite3_finalize(handle);
    }
    // Finalises now and gives SQLite's verdict on the statement's last step.
    int finalize() { return sqlite3_finalize(std::exchange(handle, nullptr)); }
};

void SQLiteDatabase::Closer::operator()(sqlite3* db) const
{
    // This runs while db_ is being destroyed, where throwing is not an option, so a failed close
    // is only logged.
    int rc = sqlite3_close_v2(db);
    if (rc != SQLITE_OK)
        CoreLog::warn(std::string("История: база данных закрыта с ошибкой · ") + sqlite3_errstr(rc));
}

SQLiteDatabase::SQLiteDatabase(const std::filesystem::path& path)
{
    uncountedMemory();
    sqlite3* handle = nullptr;
    // Without SQLite's per-call mutex, the caller must serialise calls. The VFS named here lets
    // forEachRow() turn read-ahead on for one statement.
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
        SQLiteReadAhead::vfsName());
    // The handle is stored before rc is checked, because SQLite can return a handle even when
    // opening fails. db_ is an already-built member, so it closes that handle when the throw
    // leaves the constructor.
    db_.reset(handle);
    if (rc != SQLITE_OK) {
        // The connection's own message is more specific than the generic text for the code, so it
        // is preferred when a handle exists.
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        throw OrvaneError::storage("open: " + message);
    }
    if (sqlite3_busy_timeout(db_.get(), 2000) != SQLITE_OK)
        fail("open: ");
    auto rows = query("PRAGMA journal_mode=WAL");
    const std::string* mode = rows.empty() || rows[0].empty() ? nullptr : std::get_if<std::string>(&rows[0][0]);
    wal_ = mode && *mode == "wal";
    if (!wal_)
        CoreLog::warn("История: журнал WAL недоступен · " + (mode ? *mode : std::string("?")));
}

SQLiteDatabase::~SQLiteDatabase() = default;

void SQLiteDatabase::fail(std::string_view stage) const
{
    throw OrvaneError::storage(std::string(stage) + sqlite3_errmsg(db_.get()));
}

SQLiteDatabase::Statement SQLiteDatabase::prepare(std::string_view sql, const std::vector<Value>& values)
{
    // sqlite3_prepare_v2 takes the length as an int.
    if (sql.size() > static_cast<std::size_t>(INT_MAX))
        throw OrvaneError::storage("prepare: statement too long");
    Statement statement;
    if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &statement.handle, nullptr)
        != SQLITE_OK)
        fail("prepare: ");
    // Empty text, or text that is only a comment, prepares with SQLITE_OK but gives a null handle.
    if (!statement.handle) // text without a statement
        throw OrvaneError::storage("prepare: no statement");

    // SQLite numbers parameters from 1, so values[0] binds to ?1, values[1] to ?2, and so on.
    int index = 1;
    for (const Value& value : values) {
        sqlite3_stmt* s = statement.handle;
        int rc = std::visit(
            [&](const auto& v) -> int {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>)
                    return sqlite3_bind_text64(
                        s, index, v.empty() ? emptyBytes : v.data(), v.size(), transient, SQLITE_UTF8);
                else if constexpr (std::is_same_v<T, double>)
                    return sqlite3_bind_double(s, index, v);
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    return sqlite3_bind_int64(s, index, v);
                else if constexpr (std::is_same_v<T, Blob>)
                    return sqlite3_bind_blob64(
                        s, index, v.empty() ? static_cast<const void*>(emptyBytes) : v.data(), v.size(), transient);
                else
                    return sqlite3_bind_null(s, index);
            },
            value);
        if (rc != SQLITE_OK)
            fail("prepare: ");
        ++index;
    }
    return statement;
}

void SQLiteDatabase::execute(std::string_view sql, const std::vector<Value>& values)
{
    Statement statement = prepare(sql, values);
    // The statement is stepped only once, so a row-yielding statement stops at its first row.
    int rc = sqlite3_step(statement.handle);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail("step: ");
    if (statement.finalize() != SQLITE_OK)
        fail("step: ");
}

void SQLiteDatabase::forEachRow(std::string_view sql, const std::vector<Value>& values,
    const std::function<void(std::span<const ColumnView>)>& visit, Reading reading)
{
    Statement statement = prepare(sql, values);
    sqlite3_stmt* s = statement.handle;
    // Read-ahead lasts while the statement runs, never longer: its buffer is
    // valid only inside the statement's read transaction.
    struct ReadAhead {
        // The destructor switches read-ahead off even when visit throws, so it never outlasts the
        // statement.
        sqlite3* db = nullptr;
        ~ReadAhead() { stop(); }
        void stop()
        {
            if (db)
                SQLiteReadAhead::set(std::exchange(db, nullptr), false);
        }
    } readAhead;
    // db is recorded only if switching on succeeded, so a refused switch is never undone.
    if (reading == Reading::inBlocks && SQLiteReadAhead::set(db_.get(), true))
        readAhead.db = db_.get();
    std::vector<ColumnView> row;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(s);
        row.clear();
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                // Reading the byte count after the text pointer gives the size of the text that
                // was actually returned.
                const int bytes = sqlite3_column_bytes(s, c);
                if (!text)
                    fail("step: "); // out of memory while converting
                row.emplace_back(std::string_view(text, static_cast<std::size_t>(bytes)));
                break;
            }
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(s, c)); break;
            case SQLITE_INTEGER: row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(s, c))); break;
            case SQLITE_BLOB: {
                const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, c));
                const int bytes = sqlite3_column_bytes(s, c);
                // A zero-length blob comes back as a null pointer, and that is not an error. Only
                // a null pointer with a positive size means the read failed.
                if (!data && bytes > 0)
                    fail("step: ");
                row.emplace_back(bytes > 0 ? BlobView(data, static_cast<std::size_t>(bytes)) : BlobView());
                break;
            }
            default: row.emplace_back(Null{}); break;
            }
        }
        // The views point into SQLite's row buffers, and the next sqlite3_step invalidates them.
        visit(row);
    }
    // Read-ahead is switched off before finalize() ends the statement and its read transaction.
    readAhead.stop();
    if (rc != SQLITE_DONE)
        fail("step: ");
    if (statement.finalize() != SQLITE_OK)
        fail("step: ");
}

std::vector<std::int64_t> SQLiteDatabase::integers(
    std::string_view sql, const std::vector<Value>& values, const std::function<bool(std::int64_t)>& more)
{
    Statement statement = prepare(sql, values);
    std::vector<std::int64_t> result;
    int rc;
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        // A NULL column reads as 0.
        const std::int64_t value = sqlite3_column_int64(statement.handle, 0);
        // more is asked before the value is stored. With rows 5, 6, 7 and more = v < 7, the result
        // is {5, 6}.
        if (more && !more(value))
            return result; // the statement is finalised unfinished
        result.push_back(value);
    }
    if (rc != SQLITE_DONE)
        fail("step: ");
    if (statement.finalize() != SQLITE_OK)
        fail("step: ");
    return result;
}

std::vector<SQLiteDatabase::Row> SQLiteDatabase::query(std::string_view sql, const std::vector<Value>& values)
{
    std::vector<Row> rows;
    // The views die when this visit returns, so text and blobs are copied into owned strings and
    // vectors.
    forEachRow(sql, values, [&rows](std::span<const ColumnView> columns) {
        Row& row = rows.emplace_back();
        row.reserve(columns.size());
        for (const ColumnView& column : columns) {
            std::visit(
                [&row](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::string_view>)
                        row.emplace_back(std::string(v));
                    else if constexpr (std::is_same_v<T, BlobView>)
                        row.emplace_back(Blob(v.begin(), v.end()));
                    else
                        row.emplace_back(v);
                },
                column);
        }
    });
    return rows;
}

std::int64_t SQLiteDatabase::lastInsertedRow() const
{
    return sqlite3_last_insert_rowid(db_.get());
}

void SQLiteDatabase::releaseMemory()
{
    sqlite3_db_release_memory(db_.get());
}

std::int64_t SQLiteDatabase::cachedBytes() const
{
    int current = 0;
    int highest = 0;
    // Only the current count is used; the final 0 leaves the highest-seen mark as it is.
    sqlite3_db_status(db_.get(), SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0);
    return current;
}

std::int64_t SQLiteDatabase::userVersion()
{
    // Any storage error, or a row that is not an integer, falls through to 0.
    try {
        auto rows = query("PRAGMA user_version");
        if (!rows.empty() && !rows[0].empty())
            if (const auto* version = std::get_if<std::int64_t>(&rows[0][0]))
                return *version;
    } catch (const OrvaneError& error) {
        CoreLog::warn("История: версия схемы не прочитана · " + error.logText());
    }
    return 0;
}

void SQLiteDatabase::setUserVersion(std::int64_t version)
{
    try {
        execute("PRAGMA user_version = " + std::to_string(version));
    } catch (const OrvaneError& error) {
        CoreLog::warn("История: версия схемы не записана · " + error.logText());
    }
}

} // namespace orvane
