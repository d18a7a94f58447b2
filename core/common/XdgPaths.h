#pragma once

// The folders of a Linux desktop session, each honouring its XDG variable (an
// unset, empty or relative value falls back to the default under $HOME), so
// that tests run in a temporary folder.

#include <filesystem>

namespace orvane::XdgPaths {

std::filesystem::path home();
std::filesystem::path configHome(); // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path dataHome();   // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path stateHome();  // $XDG_STATE_HOME or ~/.local/state
std::filesystem::path cacheHome();  // $XDG_CACHE_HOME or ~/.cache

// Where Orvane keeps its files.
std::filesystem::path defaultsFile();  // <config>/orvane/defaults.json
std::filesystem::path supportFolder(); // <data>/Orvane
std::filesystem::path logFolder();     // <state>/Orvane

} // namespace orvane::XdgPaths
