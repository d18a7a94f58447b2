#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace orvane {

// One SQLite connection: opened read-write-create with a busy time-out of
// 2000 ms and the WAL journal. Statements take their values only through
// bound parameters. Every failure is thrown as OrvaneError::storage whose text
// begins "open: ", "prepare: " or "step: ", followed by SQLite's message.
// The connection is opened without SQLite's own per-call mutex and the object
// adds no locking: its user serialises the calls (one thread at a time).
class SQLiteDatabase {
public:
    using Blob = std::vector<std::uint8_t>;
    using Null = std::monostate;
    // Bound to statements and read from rows: text, real, int, blob, null.
    using Value = std::variant<std::string, double, std::int64_t, Blob, Null>;
    using Row = std::vector<Value>;

    explicit SQLiteDatabase(const std::filesystem::path& path);
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // Runs one statement with `values` bound to its parameters in order. A
    // statement that yields rows runs only as far as its first row.
    void execute(std::string_view sql, const std::vector<Value>& values = {});
    // Runs one statement and returns all its rows, in SQLite's order.
    std::vector<Row> query(std::string_view sql, const std::vector<Value>& values = {});

    // A column of the row being visited, read in place: text, real, int, blob
    // or null. The views last only until the visit returns.
    using BlobView = std::span<const std::uint8_t>;
    using ColumnView = std::variant<std::string_view, double, std::int64_t, BlobView, Null>;
    // How a statement reads the file: page by page (SQLite's own way), or in
    // large blocks, for a statement that reads most of the file once, such
    // as a whole table (see SQLiteReadAhead).
    enum class Reading { pageByPage, inBlocks };
    // Runs one statement and calls `visit` with each row, in SQLite's order,
    // without copying the rows. An exception of `visit` ends the statement
    // and passes on.
    void forEachRow(std::string_view sql, const std::vector<Value>& values,
        const std::function<void(std::span<const ColumnView>)>& visit, Reading reading = Reading::pageByPage);

    // The first column of every row, as integers (0 for a null), in
    // SQLite's order: a long list of rowids without a visit per row.
    // Given `more`, the statement ends before the first row whose integer
    // `more` says false for.
    std::vector<std::int64_t> integers(std::string_view sql, const std::vector<Value>& values = {},
        const std::function<bool(std::int64_t)>& more = {});

    // The rowid of the row the last successful INSERT of this connection
    // made (rows made by triggers aside); 0 before any.
    std::int64_t lastInsertedRow() const;

    // "PRAGMA user_version". Reading gives 0 when it cannot be read; a failed
    // write is only logged.
    std::int64_t userVersion();
    // Frees the pages this connection caches that no statement holds; the
    // cache fills again as reading needs it.
    void releaseMemory();
    // The bytes this connection's page cache holds now.
    std::int64_t cachedBytes() const;
    // Whether the file took the WAL journal when this connection opened it.
    bool usesWal() const { return wal_; }
    void setUserVersion(std::int64_t version);

private:
    struct Statement;
    Statement prepare(std::string_view sql, const std::vector<Value>& values);
    [[noreturn]] void fail(std::string_view stage) const;

    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> db_;
    bool wal_ = false;
};

} // namespace orvane
