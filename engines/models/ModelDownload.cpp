/*
 * Carries out a model variant's download. The hub's listing is read once and merged with the
 * manifest's pins into a plan in which every file has a size and either a sha256 or a git blob id.
 * The files are then fetched one by one into the partial folder, checked, and renamed into place.
 * Progress has two sources: when the listing yields a total, a Poller thread samples the folder's
 * bytes through DownloadMeter; otherwise the fetch's byte callback feeds a fraction of the planned
 * sizes. The record of checked files is written only after every file has passed.
 */
#include "engines/models/ModelDownload.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/common/OrvaneError.h"
#include "engines/models/DownloadMeter.h"
#include "engines/models/ModelFolder.h"
#include "engines/models/ModelPaths.h"

namespace fs = std::filesystem;

namespace orvane::ModelDownload {

namespace {

std::string remotePath(const ModelManifest& manifest, const std::string& path)
{
    // Listing paths are relative to the repository root, while manifest paths are relative to the
    // remote folder; e.g. folder "q4" and "model.bin" give "q4/model.bin".
    return manifest.remoteFolder.empty() ? path : manifest.remoteFolder + "/" + path;
}

const HubEntry* entryFor(const std::vector<HubEntry>& listing, const std::string& path)
{
    // A linear search by exact path; if the hub lists a path twice, the first match wins.
    auto it = std::find_if(listing.begin(), listing.end(), [&](const HubEntry& e) { return e.path == path; });
    return it == listing.end() ? nullptr : &*it;
}

std::optional<std::int64_t> totalOf(const ModelManifest& manifest, const std::vector<HubEntry>& listing)
{
    std::int64_t total = 0;
    for (const auto& file : manifest.files) {
        const auto* entry = entryFor(listing, remotePath(manifest, file.path));
        if (!entry)
            return std::nullopt;
        total += entry->size;
    }
    // Any file missing from the listing makes the total unknown, as does a sum below 1 (an empty
    // manifest, or files all listed at size 0); progress then falls back to the fetched fraction.
    if (total < 1)
        return std::nullopt;
    return total;
}

// A file with what it is checked against: its sha256 (pinned or listed), or
// for a small file the hub keeps in git, its git blob id.
struct Planned {
    ModelFile file;
    std::optional<std::string> gitBlob;
};

std::vector<Planned> plan(const ModelManifest& manifest, const std::optional<std::vector<HubEntry>>& listing)
{
    std::vector<Planned> planned;
    for (const auto& pinned : manifest.files) {
        Planned p{pinned, std::nullopt};
        // Without a listing nothing can be filled in, so only the pins remain for the check below.
        const HubEntry* entry = listing ? entryFor(*listing, remotePath(manifest, pinned.path)) : nullptr;
        if (entry) {
            // Pins win: a listed size or sha256 that differs from a pinned one aborts before any
            // byte is fetched, while a hash absent on either side is not compared.
            if ((pinned.size && *pinned.size != entry->size)
                || (pinned.sha256 && entry->sha256 && *pinned.sha256 != *entry->sha256))
                throw OrvaneError::badResponse("файл модели " + pinned.path + " на сервере не совпадает с ожидаемым");
            if (!p.file.size)
                p.file.size = entry->size;
            // The git blob id is taken only when neither the pin nor the listing gives a sha256,
            // so each file is checked by exactly one of the two.
            if (!p.file.sha256) {
                p.file.sha256 = entry->sha256;
                if (!entry->sha256)
                    p.gitBlob = entry->gitBlob;
            }
        }
        // This guarantees what isSound and run later dereference: a size, and either a sha256 or a
        // git blob id.
        if (!p.file.size || (!p.file.sha256 && !p.gitBlob))
            throw OrvaneError::badResponse("нечем проверить файл модели " + pinned.path);
        planned.push_back(std::move(p));
    }
    return planned;
}

// Whether the file at path is the planned one; fills in its sha256 when it
// was checked by its git blob id.
bool isSound(const fs::path& path, Planned& planned)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error) || error)
        return false;
    const auto size = fs::file_size(path, error);
    // Size is checked first, so a partial or overlong file is rejected without hashing.
    if (error || static_cast<std::int64_t>(size) != *planned.file.size)
        return false;
    try {
        if (planned.file.sha256)
            return ModelFolder::sha256(path) == *planned.file.sha256;
        // When the file is checked by git blob id, its sha256 is then computed, so the record
        // written at the end holds a sha256 for each file, which ModelFolder::verify requires.
        if (ModelFolder::gitBlobID(path) != *planned.gitBlob)
            return false;
        planned.file.sha256 = ModelFolder::sha256(path);
        return true;
    } catch (const OrvaneError&) {
        // A read failure counts as unsound, which for a target means it is fetched again.
        return false;
    }
}

// Reports the measured progress every `interval` seconds until stopped.
class Poller {
public:
    // meter_ is declared before thread_, so it is built before the thread reads it; the jthread is
    // destroyed first, requesting stop and joining before meter_ goes. progress and clock are held
    // by reference and must outlive the Poller.
    Poller(DownloadMeter meter, const Progress& progress, const Clock& clock, double interval)
        : meter_(std::move(meter))
        , thread_([this, &progress, &clock, interval](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any wake;
            while (!stop.stop_requested()) {
                // The first report is taken at once, then one per interval.
                const auto report = meter_.poll(clock.now());
                if (progress)
                    progress(report);
                std::unique_lock lock(mutex);
                // The predicate is always false, so the wait ends only on timeout or on the stop
                // request; the stop_token overload wakes it as soon as the jthread is stopped.
                wake.wait_for(lock, stop, std::chrono::duration<double>(interval), [] { return false; });
            }
        })
    {
    }

private:
    DownloadMeter meter_;
    std::jthread thread_;
};

} // namespace

std::optional<std::int64_t> remoteBytes(const HubClient& hub, const ModelManifest& manifest, std::stop_token stop)
{
    try {
        // Any std::exception, a hostile listing included, turns into no total.
        const auto listing = hub.listing(manifest, stop);
        if (!listing)
            return std::nullopt;
        return totalOf(manifest, *listing);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void run(const HubClient& hub, const ModelManifest& manifest, const fs::path& variantFolder, const Progress& progress,
    const Options& options, std::stop_token stop)
{
    if (!manifest.isSafe())
        throw OrvaneError::badResponse("недопустимый список файлов модели");
    // A listing that cannot be had is not an error here: pinned files can still be fetched and
    // checked.
    const auto listing = hub.listing(manifest, stop);
    // Checked here so that a cancel during the listing ends the run before anything is planned or
    // created.
    if (stop.stop_requested())
        throw OrvaneError::cancelled();
    auto planned = plan(manifest, listing);
    const auto total = listing ? totalOf(manifest, *listing) : std::nullopt;
    const fs::path partialFolder = variantFolder / ModelFolder::partialFolderName;

    std::error_code error;
    fs::create_directories(variantFolder, error);
    if (error)
        throw OrvaneError::storage("не создаётся папка " + variantFolder.string() + ": " + error.message());

    const Clock& clock = options.clock ? *options.clock : SystemClock::shared();
    std::optional<Poller> poller;
    // Without a total there is no Poller, and report gives the progress instead.
    if (total)
        poller.emplace(DownloadMeter(variantFolder, *total, options.variant, options.stallAfter), progress, clock,
            options.pollSeconds);

    std::int64_t expectedBytes = 0;
    for (const auto& p : planned)
        expectedBytes += *p.file.size;
    std::int64_t done = 0;
    // fetch calls this with the growing size of the partial file. E.g. expectedBytes 1000, done
    // 400 from earlier files and fileBytes 300 give 0.7; the cap of 0.99 leaves completion to the
    // caller.
    auto report = [&](std::int64_t fileBytes) {
        if (total || !progress || expectedBytes < 1)
            return;
        progress(DownloadProgress{
            std::min(static_cast<double>(done + fileBytes) / static_cast<double>(expectedBytes), 0.99), std::nullopt});
    };

    for (auto& p : planned) {
        const ModelFile& file = p.file;
        const fs::path target = ModelPaths::inside(variantFolder, file.path);
        // A target already sound from an earlier attempt counts as done; isSound may also fill in
        // its sha256 for the record.
        if (isSound(target, p)) {
            done += *file.size;
            continue;
        }
        const fs::path partial = ModelPaths::inside(partialFolder, file.path);
        // The planned size is passed as the limit, so an overlong answer fails in fetch instead of
        // growing the file.
        hub.fetch(hub.fileURL(manifest, file.path), partial, *file.size, report, stop);
        // Only a checked file is renamed, so the variant folder never holds an unchecked file
        // under its final name.
        if (!isSound(partial, p)) {
            fs::remove(partial, error);
            throw OrvaneError::badResponse("файл модели " + file.path + " скачался с ошибкой");
        }
        fs::create_directories(target.parent_path(), error);
        fs::rename(partial, target, error);
        if (error)
            throw OrvaneError::storage("не переносится " + partial.string() + ": " + error.message());
        done += *file.size;
        // report(0) moves the fraction to the end of this file now that its bytes are in done.
        report(0);
    }
    std::vector<ModelFile> checked;
    for (const auto& p : planned)
        checked.push_back(p.file);
    // The record carries sizes and hashes learned from the listing, letting ModelFolder::expected
    // check files whose manifest pins none.
    ModelFolder::writeRecord(variantFolder, checked);
    // Removal errors are ignored; the download is complete either way.
    fs::remove_all(partialFolder, error);
}

} // namespace orvane::ModelDownload
