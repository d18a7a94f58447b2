#pragma once

// The pages of the settings window, in sidebar order, with the title, symbol
// and tint each shows.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::ui {

enum class SettingsSection { general, models, modes, dictionary, history, audio, about };

// A named system colour.
enum class Tint { gray, blue, purple, orange, green, red };

struct SettingsSectionInfo {
    std::string_view title;
    std::string_view symbol;
    Tint tint;
    friend bool operator==(const SettingsSectionInfo&, const SettingsSectionInfo&) = default;
};

inline constexpr std::array<SettingsSection, 7> allSettingsSections{SettingsSection::general, SettingsSection::models,
    SettingsSection::modes, SettingsSection::dictionary, SettingsSection::history, SettingsSection::audio,
    SettingsSection::about};

SettingsSectionInfo info(SettingsSection section);
// "general", "models", …; also the section's id.
std::string_view rawValue(SettingsSection section);
// The section with this raw value; nothing for any other text.
std::optional<SettingsSection> settingsSection(std::string_view rawValue);

} // namespace orvane::ui
