/*
 * Parses the snapshot command line into Options and lists the names of the pictures a run writes,
 * in the order they are written. The run takes these names with one running counter, so this order
 * must match the order it shoots in: settings sections, three more settings views, the instruction
 * sheet, five guide steps, history, then every pill state in both styles.
 */
#include "app/snapshots/Snapshots.h"

#include <algorithm>
#include <charconv>

#include "app/snapshots/SnapshotDemo.h"
#include "app/uistate/SettingsSection.h"

namespace orvane::Snapshots {

namespace {

// Only the first occurrence of the flag counts; a flag given as the last argument has no value, so
// a lone "--snapshot" starts no run.
std::optional<std::string> after(const std::vector<std::string>& arguments, std::string_view flag)
{
    const auto it = std::find(arguments.begin(), arguments.end(), flag);
    if (it == arguments.end() || it + 1 == arguments.end())
        return std::nullopt;
    return *(it + 1);
}

// Accepts only a whole string that parses to a number in (0, 10000]: "720" gives 720, while
// "720px", "0", "-5", "nan" or "20000" give none.
std::optional<double> decimal(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !(value > 0) || value > 10000)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Options> options(const std::vector<std::string>& arguments)
{
    const auto folder = after(arguments, "--snapshot");
    if (!folder)
        return std::nullopt;
    Options options;
    options.folder = *folder;
    options.dark = std::find(arguments.begin(), arguments.end(), "--dark") != arguments.end();
    if (const auto height = after(arguments, "--height"))
        options.height = decimal(*height).value_or(640);
    return options;
}

std::vector<std::string> fileNames()
{
    std::vector<std::string> names;
    for (ui::SettingsSection section : ui::allSettingsSections)
        names.push_back("settings-" + std::string(ui::rawValue(section)) + ".png");
    names.insert(names.end(), {"settings-models-text.png", "settings-search.png", "settings-prompt.png"});
    // Guide steps 0 to 4, the same five the run walks through.
    for (int step = 0; step < 5; ++step)
        names.push_back("onboarding-" + std::to_string(step) + ".png");
    names.push_back("history.png");
    // Each pill state in the plain style, then in the hand-drawn one.
    for (const auto& state : SnapshotDemo::pillStates())
        for (const char* suffix : {"", "-pencil"})
            names.push_back("overlay-" + state.name + suffix + ".png");
    return names;
}

} // namespace orvane::Snapshots
