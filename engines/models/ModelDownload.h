#pragma once

// Downloads the files of a model variant from the hub into its folder. Each
// file is fetched into the hidden partial folder inside the variant folder
// (continuing what an earlier attempt left there), checked against its size
// and sha256, and only then moved into place with one rename; a file already
// in place and sound is not fetched again. After the last file the record of
// the checked files is written, and the partial folder is removed.
//
// Progress: with a total from the hub's listing, the bytes beneath the
// variant folder are measured every half second (fraction at most 0.99, a
// note of the sizes or of a stall); without one, the fraction of bytes
// fetched is reported without a note. No final report: the caller treats
// the return as complete.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "core/common/Clock.h"
#include "engines/common/DownloadProgress.h"
#include "engines/models/HubClient.h"
#include "engines/models/ModelManifest.h"

namespace orvane::ModelDownload {

using Progress = std::function<void(const DownloadProgress&)>;

struct Options {
    // Names the variant in log lines.
    std::string variant;
    double pollSeconds = 0.5;
    double stallAfter = 60;
    const Clock* clock = nullptr; // the system clock when none
};

// The bytes of the manifest's files as the hub lists them; none when the
// listing cannot be had, does not name every file, is hostile, or sums to
// less than 1. Never throws.
std::optional<std::int64_t> remoteBytes(const HubClient& hub, const ModelManifest& manifest, std::stop_token stop = {});

// Throws OrvaneError: badResponse for an unsafe manifest, a hostile listing,
// a file the hub lists with another size or hash than pinned, a file with
// nothing to check it against, or a fetched file that fails its check (the
// partial file is then removed); the fetch's errors otherwise. Files already
// fetched stay and count toward the next attempt.
void run(const HubClient& hub, const ModelManifest& manifest, const std::filesystem::path& variantFolder,
    const Progress& progress, const Options& options, std::stop_token stop);

} // namespace orvane::ModelDownload
