#pragma once

// What a downloadable model consists of: the hub repository it comes from and
// the files that must be on disk, each with its size and sha256 when they are
// pinned here. A file whose size or hash is not pinned takes them from the
// hub's listing at download time and from the record written after a checked
// download afterwards; a file is never handed to a runtime unchecked.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct ModelFile {
    // Where the file lies in the repository, and where it goes in the
    // variant folder (the same relative path).
    std::string path;
    std::optional<std::int64_t> size;
    std::optional<std::string> sha256; // lower-case hex

    friend bool operator==(const ModelFile&, const ModelFile&) = default;
};

struct ModelManifest {
    // "owner/name" on the hub.
    std::string repository;
    std::string revision = "main";
    // The folder of the repository the files are listed under; empty for its root.
    std::string remoteFolder;
    std::vector<ModelFile> files;

    // The entry of a path, or none.
    const ModelFile* file(const std::string& path) const;
    // Whether every name in it is safe to use as a path (see ModelPaths).
    bool isSafe() const;

    friend bool operator==(const ModelManifest&, const ModelManifest&) = default;
};

} // namespace orvane
