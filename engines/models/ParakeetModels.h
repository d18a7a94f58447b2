#pragma once

// The model files of the Parakeet engine: the sherpa-onnx export of NVIDIA's
// Parakeet TDT v3 with the int8 encoder (encoder, decoder, joiner, tokens),
// kept in "Orvane/Models/parakeet" of the user's data folder.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string_view>

#include "engines/models/ModelLocation.h"

namespace orvane::ParakeetModels {

inline constexpr std::string_view owner = "csukuangfj";
inline constexpr std::string_view name = "sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8";

inline constexpr std::string_view encoder = "encoder.int8.onnx";
inline constexpr std::string_view decoder = "decoder.int8.onnx";
inline constexpr std::string_view joiner = "joiner.int8.onnx";
inline constexpr std::string_view tokens = "tokens.txt";

// "<support folder>/Models/parakeet".
std::filesystem::path baseFolder();
// The model folder: the base folder, "models", owner, name.
std::filesystem::path modelFolder();
ModelManifest manifest();
ModelLocation location();
// The same inside another support folder ("<supportFolder>/Models/parakeet/…").
ModelLocation location(const std::filesystem::path& supportFolder);

bool isDownloaded();
// Reports the fraction of bytes fetched, without a note.
void download(const HubClient& hub, const std::function<void(double)>& progress, std::stop_token stop);
void deleteModel();

} // namespace orvane::ParakeetModels
