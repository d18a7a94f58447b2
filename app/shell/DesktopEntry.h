#pragma once

// The application's desktop entry, installed for the user at every start:
// it names the program for the desktop, makes the application the handler
// of its own URL scheme, so that `xdg-open "orvane://…"` reaches it, and
// offers it for audio and video files, which it transcribes.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::DesktopEntry {

inline constexpr std::string_view fileName = "orvane.desktop";
inline constexpr std::string_view schemeMimeType = "x-scheme-handler/orvane";
// The media types of the files the application transcribes (the types the
// shared MIME database gives their extensions), declared so that a file
// manager offers the application for them.
inline constexpr std::string_view fileMimeTypes
    = "audio/x-wav;audio/mpeg;audio/mp4;audio/aac;audio/flac;audio/ogg;audio/x-vorbis+ogg;audio/x-flac+ogg;"
      "audio/x-opus+ogg;audio/x-speex+ogg;audio/x-aiff;audio/x-aifc;audio/basic;"
      "video/mp4;video/quicktime;video/x-matroska;video/webm;video/x-msvideo;video/ogg;video/x-theora+ogg;";

// The entry's text for the program at `executable`.
std::string text(const std::filesystem::path& executable);

// The "mimeapps.list" text with the application as the default handler of
// its scheme. Every other line is kept; an existing choice of another
// handler is kept too (the user made it).
std::string withSchemeHandler(std::string_view mimeapps);

// Writes "<dataHome>/applications/orvane.desktop" (when its text differs),
// then refreshes that folder's media-type cache (when the entry changed or
// the cache is missing), and registers the scheme in
// "<configHome>/mimeapps.list". False when either file could not be written.
bool install(const std::filesystem::path& executable, const std::filesystem::path& dataHome,
    const std::filesystem::path& configHome);

} // namespace orvane::DesktopEntry
