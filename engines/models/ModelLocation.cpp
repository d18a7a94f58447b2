/*
 * Ties a repository folder, a variant name and its manifest to ModelFolder and ModelDownload.
 * Every operation refuses to act when the variant is empty or unsafe, or the manifest lists no
 * files.
 */
#include "engines/models/ModelLocation.h"

#include "core/common/OrvaneError.h"
#include "engines/models/ModelFolder.h"
#include "engines/models/ModelPaths.h"

namespace orvane {

std::filesystem::path ModelLocation::folder() const
{
    // An empty variant gives the repository folder itself; the methods below refuse that case
    // before using folder().
    return variant.empty() ? repoFolder : repoFolder / variant;
}

bool ModelLocation::isDownloaded() const
{
    if (variant.empty() || !ModelPaths::isSafeName(variant) || manifest.files.empty())
        return false;
    return ModelFolder::isComplete(folder(), manifest);
}

std::optional<std::string> ModelLocation::problem() const
{
    if (variant.empty() || !ModelPaths::isSafeName(variant) || manifest.files.empty())
        return "неизвестная модель";
    return ModelFolder::verify(folder(), manifest);
}

void ModelLocation::remove() const
{
    // removeVariant does its own name check, so an empty variant throws instead of removing
    // repoFolder.
    ModelFolder::removeVariant(repoFolder, variant);
}

void ModelLocation::download(const HubClient& hub, const ModelDownload::Progress& progress,
    ModelDownload::Options options, std::stop_token stop) const
{
    if (variant.empty() || !ModelPaths::isSafeName(variant) || manifest.files.empty())
        throw OrvaneError::engineUnavailable("неизвестная модель «" + variant + "»");
    // Log lines name the variant unless the caller has named it already.
    if (options.variant.empty())
        options.variant = variant;
    ModelDownload::run(hub, manifest, folder(), progress, options, stop);
}

} // namespace orvane
