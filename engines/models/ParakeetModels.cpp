/*
 * Builds the single fixed Parakeet model location and hands the family's check, download and
 * deletion to ModelLocation.
 */
#include "engines/models/ParakeetModels.h"

#include "core/common/XdgPaths.h"

namespace orvane::ParakeetModels {

std::filesystem::path baseFolder()
{
    return XdgPaths::supportFolder() / "Models" / "parakeet";
}

std::filesystem::path modelFolder()
{
    return location().folder();
}

ModelManifest manifest()
{
    ModelManifest m;
    m.repository = std::string(owner) + "/" + std::string(name);
    // None of the four files is pinned, so sizes and hashes come from the hub listing at download.
    // The revision stays "main" and remoteFolder stays empty, the repository root.
    for (auto file : {encoder, decoder, joiner, tokens})
        m.files.push_back(ModelFile{std::string(file), std::nullopt, std::nullopt});
    return m;
}

ModelLocation location()
{
    return location(XdgPaths::supportFolder());
}

ModelLocation location(const std::filesystem::path& supportFolder)
{
    // The owner folder becomes the repository folder and the name becomes the variant, so the
    // files land in "…/models/<owner>/<name>".
    return ModelLocation{
        supportFolder / "Models" / "parakeet" / "models" / std::string(owner), std::string(name), manifest()};
}

bool isDownloaded()
{
    return location().isDownloaded();
}

void download(const HubClient& hub, const std::function<void(double)>& progress, std::stop_token stop)
{
    location().download(
        hub,
        [&](const DownloadProgress& p) {
            // An empty callback is allowed; notes are dropped and only the fraction is passed on.
            if (progress)
                progress(p.fraction);
        },
        {}, stop);
}

void deleteModel()
{
    location().remove();
}

} // namespace orvane::ParakeetModels
