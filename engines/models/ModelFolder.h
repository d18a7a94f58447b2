#pragma once

// The files of one model variant on disk: whether they are all there at
// their expected sizes, whether their contents match the expected sha256
// before a runtime reads them, the record of what a checked download wrote,
// and removal. The expected size and hash of a file are the ones pinned in
// its manifest, else the ones recorded after its download was checked.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/models/ModelManifest.h"

namespace orvane::ModelFolder {

// The record of the checked files, inside the variant folder.
inline constexpr std::string_view recordName = ".orvane-files.json";
// The hidden folder that holds partial files of a running download.
inline constexpr std::string_view partialFolderName = ".download";

// The files as they should be: each manifest entry completed from the record.
std::vector<ModelFile> expected(const std::filesystem::path& variantFolder, const ModelManifest& manifest);

// Every file of the manifest exists as a regular file at its expected size.
// A file whose size is known neither from the manifest nor from the record
// does not count (a truncated or half-written file never counts as present).
// No hashing; never throws.
bool isComplete(const std::filesystem::path& variantFolder, const ModelManifest& manifest);

// Sizes and sha256 of every file against what is expected. Gives a short
// description of the first problem (missing, wrong size, wrong contents,
// nothing to check against), or none when every file is sound. A file that
// passed once is not hashed again while its size and change time stay the
// same. Never throws.
std::optional<std::string> verify(const std::filesystem::path& variantFolder, const ModelManifest& manifest);

// Writes the record of checked files atomically (temporary file, rename).
// Throws OrvaneError storage.
void writeRecord(const std::filesystem::path& variantFolder, const std::vector<ModelFile>& files);
// The recorded files; empty when there is no record or it cannot be read.
std::vector<ModelFile> readRecord(const std::filesystem::path& variantFolder);

// Lower-case hex sha256 of a file's contents. Throws OrvaneError storage.
std::string sha256(const std::filesystem::path& file);
// Lower-case hex of git's blob id of a file (SHA-1 of "blob <size>\0" and
// the contents). Throws OrvaneError storage.
std::string gitBlobID(const std::filesystem::path& file);

// Bytes of every regular file beneath a folder, hidden ones included; 0 for
// a folder that does not exist. Never throws.
std::int64_t bytesBelow(const std::filesystem::path& folder);

// Removes the folder of `variant` inside `parent`. An empty or unsafe
// variant name is refused (OrvaneError storage) so that the parent itself is
// never removed; a variant folder that does not exist fails with the file
// system's error (OrvaneError storage).
void removeVariant(const std::filesystem::path& parent, std::string_view variant);

} // namespace orvane::ModelFolder
