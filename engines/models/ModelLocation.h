#pragma once

// One model variant of one engine family on disk: its folder inside the
// family's repository folder, its manifest, and the operations on it.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "engines/models/HubClient.h"
#include "engines/models/ModelDownload.h"
#include "engines/models/ModelManifest.h"

namespace orvane {

struct ModelLocation {
    // The repository folder of the family ("…/models/<owner>/<name>").
    std::filesystem::path repoFolder;
    // The variant's sub-folder; empty for a variant the catalog does not know.
    std::string variant;
    // No files for an unknown variant.
    ModelManifest manifest;

    // The repository folder, then the variant (the repository folder itself
    // for an empty variant).
    std::filesystem::path folder() const;
    // Every required file there at its expected size; false for an unknown
    // variant or an unsafe name. Never throws.
    bool isDownloaded() const;
    // Size and sha256 of every file before a runtime reads them: the first
    // problem, or none. Never throws.
    std::optional<std::string> problem() const;
    // Removes the variant folder (never the repository folder: an empty
    // variant is refused). Throws OrvaneError storage.
    void remove() const;
    // Throws OrvaneError (see ModelDownload::run); an unknown variant is engineUnavailable.
    void download(const HubClient& hub, const ModelDownload::Progress& progress, ModelDownload::Options options,
        std::stop_token stop) const;
};

} // namespace orvane
