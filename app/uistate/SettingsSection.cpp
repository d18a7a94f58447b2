/*
 * Keeps one table row per settings section with its raw value and display info. Lookups by section
 * index the table by the enum's value, and lookups by raw text scan it.
 */
#include "app/uistate/SettingsSection.h"

namespace orvane::ui {

namespace {

struct Row {
    SettingsSection section;
    std::string_view raw;
    SettingsSectionInfo info;
};

// Rows must stay in the enum's order and count, since row() uses the section's value as the index:
// models, value 1, reads rows[1].
constexpr std::array<Row, 7> rows{{
    {SettingsSection::general, "general", {"Общие", "gearshape.fill", Tint::gray}},
    {SettingsSection::models, "models", {"Модели", "cpu.fill", Tint::blue}},
    {SettingsSection::modes, "modes", {"Режимы диктовки", "slider.horizontal.3", Tint::purple}},
    {SettingsSection::dictionary, "dictionary", {"Словарь", "book.fill", Tint::orange}},
    {SettingsSection::history, "history", {"История", "clock.fill", Tint::green}},
    {SettingsSection::audio, "audio", {"Звук", "mic.fill", Tint::red}},
    {SettingsSection::about, "about", {"О программе", "info", Tint::gray}},
}};

const Row& row(SettingsSection section)
{
    return rows[static_cast<std::size_t>(section)];
}

} // namespace

SettingsSectionInfo info(SettingsSection section)
{
    return row(section).info;
}

std::string_view rawValue(SettingsSection section)
{
    return row(section).raw;
}

std::optional<SettingsSection> settingsSection(std::string_view rawValue)
{
    // Linear scan of the seven rows; the first row whose raw value matches wins.
    for (const auto& r : rows)
        if (r.raw == rawValue)
            return r.section;
    return std::nullopt;
}

} // namespace orvane::ui
