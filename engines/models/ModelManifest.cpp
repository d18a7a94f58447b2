/*
 * Finds a manifest's file entry by path, and checks that every name a manifest holds is fit to
 * become a path before anything touches disk.
 */
#include "engines/models/ModelManifest.h"

#include <algorithm>

#include "engines/models/ModelPaths.h"

namespace orvane {

// The first entry with exactly this path wins, and the pointer stays good only while `files` is
// unchanged.
const ModelFile* ModelManifest::file(const std::string& path) const
{
    auto it = std::find_if(files.begin(), files.end(), [&](const ModelFile& f) { return f.path == path; });
    return it == files.end() ? nullptr : &*it;
}

bool ModelManifest::isSafe() const
{
    if (!ModelPaths::isRepositoryID(repository) || !ModelPaths::isSafeName(revision))
        return false;
    if (!remoteFolder.empty() && !ModelPaths::isSafeRelativePath(remoteFolder))
        return false;
    // A manifest with no files is refused. A pinned size must not be negative and a pinned hash
    // must be 64 lower-case hex digits; unpinned ones pass.
    if (files.empty())
        return false;
    return std::all_of(files.begin(), files.end(), [](const ModelFile& f) {
        return ModelPaths::isSafeRelativePath(f.path) && (!f.sha256 || ModelPaths::isSHA256(*f.sha256))
            && (!f.size || *f.size >= 0);
    });
}

} // namespace orvane
