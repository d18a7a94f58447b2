#pragma once

// The application's desktop entry, installed for the user at every start:
// it names the program for the desktop and makes the application the handler
// of its own URL scheme, so that `xdg-open "orvane://…"` reaches it.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::DesktopEntry {

inline constexpr std::string_view fileName = "orvane.desktop";
inline constexpr std::string_view schemeMimeType = "x-scheme-handler/orvane";

// The entry's text for the program at `executable`.
std::string text(const std::filesystem::path& executable);

// The "mimeapps.list" text with the application as the default handler of
// its scheme. Every other line is kept; an existing choice of another
// handler is kept too (the user made it).
std::string withSchemeHandler(std::string_view mimeapps);

// Writes "<dataHome>/applications/orvane.desktop" (when its text differs) and
// registers the scheme in "<configHome>/mimeapps.list". False when either
// could not be written.
bool install(const std::filesystem::path& executable, const std::filesystem::path& dataHome,
    const std::filesystem::path& configHome);

} // namespace orvane::DesktopEntry
