/*
 * Backs DefaultsStore with one JSON object guarded by a mutex. Reads copy values out under the
 * lock. Each set or remove changes the object and rewrites the whole file while still holding the
 * lock, so writes reach the disk in the order they were made. The file is read once, in the
 * constructor; text that is not a JSON object is renamed aside with a timestamp. Writing goes
 * through a temporary file that is synced and then renamed over the store.
 */
#include "core/common/DefaultsStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/common/CoreLog.h"
#include "core/common/Dates.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// Writes the whole text to `path` through a temporary file in the same folder,
// flushed to disk before it replaces the old file.
bool writeAtomically(const fs::path& path, const std::string& text, std::string& problem)
{
    std::error_code ec;
    // The error is ignored here; a missing folder makes the open below fail and report it.
    fs::create_directories(path.parent_path(), ec);
    // The process id in the suffix keeps two processes writing the same store from sharing a
    // temporary file.
    const fs::path temporary = path.string() + ".tmp-" + std::to_string(getpid());
    // Mode 0600 applies when the file is created: readable and writable by its owner only.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        // A write interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        // Any other failure removes the temporary file and leaves the store file as it was.
        if (n <= 0) {
            problem = std::strerror(errno);
            ::close(fd);
            fs::remove(temporary, ec);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // Syncing before the rename keeps the store's name from pointing at data not yet on disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        problem = std::strerror(errno);
        fs::remove(temporary, ec);
        return false;
    }
    // The rename replaces the old file in one step: a reader sees either the old contents or the
    // new, never a mix.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = std::strerror(errno);
        fs::remove(temporary, ec);
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open the folder is ignored; the file itself is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

DefaultsStore::DefaultsStore() = default;

DefaultsStore::DefaultsStore(fs::path file)
    : file_(std::move(file))
{
    load();
}

void DefaultsStore::load()
{
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return; // No file yet: an empty store.
    std::stringstream text;
    text << in.rdbuf();
    // tryParse does not throw; malformed text gives nullopt.
    std::optional<json::Value> parsed = json::tryParse(text.str());
    if (parsed && parsed->is_object()) {
        values_ = std::move(*parsed);
        return;
    }
    // Valid JSON that is not an object, such as an array, is set aside like unreadable text.
    loadProblem_ = parsed ? "the stored defaults are not an object" : "the stored defaults do not read as JSON";
    // Named after the current Unix seconds, e.g. "defaults.json.damaged-<seconds>".
    const fs::path aside
        = file_.string() + ".damaged-" + std::to_string(static_cast<long long>(Dates::toUnix(Dates::now())));
    std::error_code ec;
    fs::rename(file_, aside, ec);
    // damagedCopy_ is set only when the move succeeded.
    if (!ec)
        damagedCopy_ = aside;
    CoreLog::error("Defaults: " + *loadProblem_ + "; " + (ec ? "could not keep a copy" : "kept as " + aside.string())
        + "; starting empty");
}

std::optional<json::Value> DefaultsStore::value(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::string(key));
    if (it == values_.end())
        return std::nullopt;
    // Returned as a copy, so the caller holds nothing inside the locked object.
    return *it;
}

bool DefaultsStore::contains(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    return values_.contains(std::string(key));
}

std::optional<std::string> DefaultsStore::string(std::string_view key) const
{
    auto v = value(key);
    return v && v->is_string() ? std::optional(v->get<std::string>()) : std::nullopt;
}

std::optional<bool> DefaultsStore::boolean(std::string_view key) const
{
    auto v = value(key);
    return v && v->is_boolean() ? std::optional(v->get<bool>()) : std::nullopt;
}

std::optional<double> DefaultsStore::number(std::string_view key) const
{
    auto v = value(key);
    // Integers are read as double too, so very large ones lose precision.
    return v && v->is_number() ? std::optional(v->get<double>()) : std::nullopt;
}

std::optional<std::int64_t> DefaultsStore::integer(std::string_view key) const
{
    auto v = value(key);
    if (!v || !v->is_number())
        return std::nullopt;
    // asInt throws for fractions or out-of-range numbers, which here means absent: 2.5 gives
    // nullopt.
    try {
        return json::asInt(*v);
    } catch (...) {
        return std::nullopt;
    }
}

bool DefaultsStore::set(std::string_view key, json::Value value)
{
    std::lock_guard lock(mutex_);
    // The file is written while the lock is held, so writes from two threads never interleave.
    values_[std::string(key)] = std::move(value);
    return writeLocked();
}

bool DefaultsStore::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    // Removing an absent key writes nothing and counts as success.
    if (values_.erase(std::string(key)) == 0)
        return true;
    return writeLocked();
}

json::Value DefaultsStore::snapshot() const
{
    std::lock_guard lock(mutex_);
    return values_;
}

bool DefaultsStore::writeLocked()
{
    // A store in memory has no file, so every write succeeds.
    if (file_.empty())
        return true;
    std::string problem;
    // The whole object is rewritten on each change.
    if (writeAtomically(file_, json::dump(values_), problem))
        return true;
    CoreLog::error("Defaults: could not write " + file_.string() + ": " + problem);
    return false;
}

} // namespace orvane
