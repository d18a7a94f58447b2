/*
 * Turns a Whisper engine id into a model location. The id goes through the catalog to its
 * default-model variant, the variant goes through a fixed table to one ggml file of a single hub
 * repository, and check, download and deletion then run on the ModelLocation built from that. An
 * id with no catalog default, or a variant missing from the table, gives a manifest with no files.
 */
#include "engines/models/WhisperModels.h"

#include <map>

#include "core/common/XdgPaths.h"
#include "core/services/EngineCatalog.h"

namespace orvane::WhisperModels {

namespace {

// Each catalog row's ggml file: the quantised turbo (~574 MB) for the
// compact row, the full f16 turbo (~1.6 GB) for the full row, and small in
// 8-bit (~264 MB) for the light row. Sizes and hashes come from the hub's
// listing and are recorded after a checked download.
const std::map<std::string, std::string, std::less<>>& files()
{
    // A function-local static built on first use. The transparent comparator lets find() take a
    // string_view without building a std::string.
    static const std::map<std::string, std::string, std::less<>> table{
        {"openai_whisper-large-v3-v20240930_turbo_632MB", "ggml-large-v3-turbo-q5_0.bin"},
        {"openai_whisper-large-v3-v20240930_turbo", "ggml-large-v3-turbo.bin"},
        {"openai_whisper-small", "ggml-small-q8_0.bin"},
    };
    return table;
}

std::filesystem::path repoFolderIn(const std::filesystem::path& supportFolder)
{
    // The repository id used as a path gives two folders, owner then name.
    return supportFolder / "Models" / "whisper" / "models" / std::filesystem::path(std::string(repository));
}

} // namespace

std::filesystem::path baseFolder()
{
    return XdgPaths::supportFolder() / "Models" / "whisper";
}

std::filesystem::path repoFolder()
{
    return repoFolderIn(XdgPaths::supportFolder());
}

std::filesystem::path modelFolder(std::string_view variant)
{
    return variant.empty() ? repoFolder() : repoFolder() / std::filesystem::path(std::string(variant));
}

std::optional<std::string> ggmlFile(std::string_view variant)
{
    auto it = files().find(variant);
    if (it == files().end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> requiredFiles(std::string_view variant)
{
    if (auto file = ggmlFile(variant))
        return {*file};
    return {};
}

ModelManifest manifest(std::string_view variant)
{
    ModelManifest m;
    m.repository = std::string(repository);
    for (const auto& path : requiredFiles(variant))
        m.files.push_back(ModelFile{path, std::nullopt, std::nullopt});
    return m;
}

std::string variant(std::string_view engineID)
{
    const auto* row = EngineCatalog::info(engineID);
    // Empty when the id is not in the catalog or its row has no default model.
    return row && row->defaultModel ? *row->defaultModel : std::string();
}

ModelLocation location(std::string_view engineID)
{
    return location(engineID, XdgPaths::supportFolder());
}

ModelLocation location(std::string_view engineID, const std::filesystem::path& supportFolder)
{
    const std::string v = variant(engineID);
    // An empty or unlisted variant gets a manifest with no files, which ModelLocation treats as an
    // unknown variant.
    return ModelLocation{repoFolderIn(supportFolder), v, manifest(v)};
}

bool isDownloaded(std::string_view engineID)
{
    return location(engineID).isDownloaded();
}

void deleteModel(std::string_view engineID)
{
    location(engineID).remove();
}

std::optional<std::int64_t> remoteBytes(std::string_view variant, const HubClient& hub)
{
    const auto m = manifest(variant);
    // An unknown variant answers none without asking the hub.
    if (m.files.empty())
        return std::nullopt;
    return ModelDownload::remoteBytes(hub, m);
}

void download(
    std::string_view engineID, const HubClient& hub, const ModelDownload::Progress& progress, std::stop_token stop)
{
    location(engineID).download(hub, progress, {}, stop);
}

} // namespace orvane::WhisperModels
