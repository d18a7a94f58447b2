#pragma once

#include <optional>
#include <string_view>

namespace orvane::ui {

// The tabs of the models page.
enum class ModelsTab { speech, text };

// "speech" or "text".
std::string_view rawValue(ModelsTab tab);
std::optional<ModelsTab> modelsTab(std::string_view rawValue);

} // namespace orvane::ui
