#pragma once

// The model hub client: a repository's file listing and the fetch of one
// file with resume. Files come from "<endpoint>/<repository>/resolve/<revision>/<path>",
// listings from "<endpoint>/api/models/<repository>/tree/<revision>[/<folder>]?recursive=true".
// The endpoint is a setting so that tests serve a hub on the loopback.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engines/models/ModelManifest.h"

namespace orvane {

struct HubEntry {
    std::string path; // relative to the repository root
    std::int64_t size = 0;
    std::optional<std::string> sha256;  // of the file's contents, when the hub gives it (large files)
    std::optional<std::string> gitBlob; // git's blob id (SHA-1), when the hub gives no sha256 (small files)

    friend bool operator==(const HubEntry&, const HubEntry&) = default;
};

class HubClient {
public:
    struct Options {
        // Seconds the listing may take.
        double listingTimeoutSeconds = 15;
        // Seconds a connection may take to open.
        double connectTimeoutSeconds = 15;
    };

    // The public hub, or $ORVANE_MODEL_HUB when set.
    static std::string defaultEndpoint();

    explicit HubClient(std::string endpoint = defaultEndpoint());
    HubClient(std::string endpoint, Options options);

    const std::string& endpoint() const { return endpoint_; }

    std::string listingURL(const ModelManifest& manifest) const;
    std::string fileURL(const ModelManifest& manifest, const std::string& path) const;

    // The files (not folders) of the manifest's folder, with their sizes; none
    // when the listing cannot be had or read (transport failure, a status
    // other than 200, no JSON array of objects). An entry whose path is
    // absolute, climbs with "..", or lies outside the listed folder makes the
    // whole listing hostile: OrvaneError badResponse. Entries without a
    // numeric size are skipped.
    std::optional<std::vector<HubEntry>> listing(const ModelManifest& manifest, std::stop_token stop = {}) const;

    // Fetches the file into `partial`, continuing after the bytes already
    // there when the server honours a range, else from the start. Never
    // writes more than `limit` bytes in all (a longer answer fails).
    // `received` is called with the partial file's size as it grows.
    // Throws OrvaneError: cancelled, network, server (any status but 200/206).
    void fetch(const std::string& url, const std::filesystem::path& partial, std::int64_t limit,
        const std::function<void(std::int64_t)>& received, std::stop_token stop) const;

private:
    std::string endpoint_;
    Options options_;
};

} // namespace orvane
