#pragma once

// The user-defaults store: one JSON object of named values, kept in
// $XDG_CONFIG_HOME/orvane/defaults.json. Loaded once; every change is written
// at once, atomically (temporary file, fsync, rename), so a value set before
// a risky step survives a crash during it. Safe to use from any thread.
//
// A file that does not read as a JSON object is never silently replaced: it is
// moved aside next to the store, the problem is logged and kept in
// `loadProblem()`, and the store starts empty.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/Json.h"

namespace orvane {

class DefaultsStore {
public:
    // A store that lives in memory only (tests, tool runs).
    DefaultsStore();
    // A store backed by `file`; reads it now.
    explicit DefaultsStore(std::filesystem::path file);

    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;

    std::optional<json::Value> value(std::string_view key) const;
    bool contains(std::string_view key) const;
    // Typed reads: absent when missing or of another type.
    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;

    // Sets or removes a value and writes the store. Returns false when the
    // file could not be written (logged; the value is kept in memory and
    // written with the next change).
    bool set(std::string_view key, json::Value value);
    bool remove(std::string_view key);

    // Every value, as one object.
    json::Value snapshot() const;
    // The file behind the store; empty for a store in memory.
    const std::filesystem::path& file() const { return file_; }
    // What went wrong reading the file at start, if anything (the damaged file
    // was moved to `damagedCopy()`).
    const std::optional<std::string>& loadProblem() const { return loadProblem_; }
    const std::optional<std::filesystem::path>& damagedCopy() const { return damagedCopy_; }

private:
    void load();
    bool writeLocked();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    json::Value values_ = json::Value::object();
    std::optional<std::string> loadProblem_;
    std::optional<std::filesystem::path> damagedCopy_;
};

} // namespace orvane
