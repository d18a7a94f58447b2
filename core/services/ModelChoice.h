#pragma once

// Which model an engine or a language-model provider uses, from the settings
// and the two catalogs. Pure functions of the settings passed in.

#include <optional>
#include <string>
#include <string_view>

#include "core/settings/AppSettings.h"

namespace orvane::ModelChoice {

// The model for a speech engine: the settings' entry for it, whatever it holds
// (the empty text included), else the engine's default model, else the empty text.
std::string modelForEngine(const AppSettings& settings, std::string_view engineID);

// The model for a language-model provider (absent: the settings' provider): the
// settings' model when the provider is the settings' own and a model is set,
// else the provider's default model, else the empty text. A mode that names
// another provider never gets the model chosen for a different one.
std::string aiModel(const AppSettings& settings, const std::optional<std::string>& providerID = std::nullopt);

} // namespace orvane::ModelChoice
