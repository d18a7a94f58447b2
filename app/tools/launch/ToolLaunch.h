#pragma once

// The developer tools' door in the application's entry: main() asks it before
// anything else. A launch that names a tool runs that tool to its end without
// a window or a tray icon, on Qt's off-screen platform when there is no
// display, with the user's settings read into memory and never written.

#include <optional>

namespace orvane::CLITools {

// The process's exit code when the arguments name a tool (or ask for help),
// after the tool has run. None when they do not: then nothing was touched
// (no settings read, no Qt object made, nothing written) and the normal
// start-up follows.
std::optional<int> runIfRequested(int argc, char** argv);

} // namespace orvane::CLITools
