#pragma once

// The model files of the Whisper-family engines: whisper.cpp's ggml files
// from the public hub repository that publishes them, one file per catalog
// variant, kept in "Orvane/Models/whisper" of the user's data folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/models/ModelLocation.h"

namespace orvane::WhisperModels {

inline constexpr std::string_view repository = "ggerganov/whisper.cpp";

// "<support folder>/Models/whisper".
std::filesystem::path baseFolder();
// The base folder, "models", then the repository id as two folders.
std::filesystem::path repoFolder();
// The repository folder, then the variant (the repository folder for an empty variant).
std::filesystem::path modelFolder(std::string_view variant);

// The ggml file that serves a catalog variant; none for an unknown one.
std::optional<std::string> ggmlFile(std::string_view variant);
// The files that must be present for a variant (none for an unknown one).
std::vector<std::string> requiredFiles(std::string_view variant);
ModelManifest manifest(std::string_view variant);

// The catalog's default model of an engine id, or empty.
std::string variant(std::string_view engineID);
ModelLocation location(std::string_view engineID);
// The same inside another support folder ("<supportFolder>/Models/whisper/…").
ModelLocation location(std::string_view engineID, const std::filesystem::path& supportFolder);

bool isDownloaded(std::string_view engineID);
void deleteModel(std::string_view engineID);
std::optional<std::int64_t> remoteBytes(std::string_view variant, const HubClient& hub);
void download(
    std::string_view engineID, const HubClient& hub, const ModelDownload::Progress& progress, std::stop_token stop);

} // namespace orvane::WhisperModels
