#pragma once

// Reading a SQLite database file in large blocks while one statement reads
// most of it (a whole table). SQLite reads one page per system call; for a
// file of tens of megabytes that is most of the time a table scan takes.
//
// Connections opened with the VFS named by `vfsName()` behave exactly as with
// the default VFS (it passes every call on) until read-ahead is turned on for
// their main file. Then a read that continues from where the reads before it
// ended fills a buffer of 256 KB from the file, and the next reads are served
// from it; a read elsewhere (an interior page of the tree, another table) goes
// to the file as before and leaves the buffer be. The buffer is dropped when
// read-ahead is turned off and whenever the connection writes the file.
//
// Read-ahead is on only while one statement runs, inside the read transaction
// of that statement: no other connection changes a page of the file this
// connection reads from it meanwhile (WAL readers read every page changed
// since their snapshot from the WAL; in rollback mode the shared lock keeps
// writers out).

struct sqlite3;

namespace orvane::SQLiteReadAhead {

// The VFS to open connections with; registered at the first call.
const char* vfsName();

// Turns read-ahead on or off for the main file of `db`, which was opened
// with `vfsName()`; false when that file does not take it.
bool set(sqlite3* db, bool on);

} // namespace orvane::SQLiteReadAhead
