#pragma once

// File-system steps of the history store on its "Sessions" folder. None
// throws; a failure gives an absent result or false.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/Dates.h"

namespace orvane::SessionFiles {

// An audio file name as stored in a record may only name an entry directly
// inside the folder: not empty, no "/", no "..", no NUL.
bool isSafeName(std::string_view name);

struct Entry {
    bool isRegularFile = false;
    std::uint64_t size = 0;
    Date modified = 0;
    bool isFolder = false; // a real folder, not a link to one
};

// The entry itself (a symbolic link is not followed).
std::optional<Entry> inspect(const std::filesystem::path& path);

// Names of the entries directly inside `folder`, in listing order.
std::optional<std::vector<std::string>> list(const std::filesystem::path& folder);

std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path& path);

// Removes a file, a link or an empty folder; never a folder's content.
bool remove(const std::filesystem::path& path);

// The latest modification date of a folder and of everything inside it (the
// entry's own date for anything else). Symbolic links are not followed: a
// link counts with its own date. Absent when some part cannot be read.
std::optional<Date> newestModification(const std::filesystem::path& path);

// Removes an entry, and for a folder everything inside it, without ever
// following a symbolic link: a link is removed, never what it points to.
// True when nothing is left.
bool removeTree(const std::filesystem::path& path);

} // namespace orvane::SessionFiles
