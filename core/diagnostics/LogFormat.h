#pragma once

// The pure rules of the log file: the time stamp, the line, and when the file
// is rotated.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/Dates.h"

namespace orvane::LogFormat {

inline constexpr std::uint64_t maxBytes = 2'000'000;
inline constexpr double maxAgeSeconds = 604'800; // 7 days

// ISO 8601 in UTC with milliseconds: "2026-12-13T12:00:00.123Z".
std::string timestamp(Date date);
// "<time> [<level>] <message>\n"; the message as it is, but for its control
// characters and line separators, written as escapes (a line feed as \n, ESC as \x1B, U+2028 as \u2028)
// so that a message never reads as a line of its own.
std::string line(Date date, std::string_view level, std::string_view message);
// Rotate when the file is larger than maxBytes, or older than maxAgeSeconds
// by its creation time (a file without one counts as new).
bool shouldRotate(std::optional<std::uint64_t> size, std::optional<Date> created, Date now);

// The last `lines` pieces of the data after cutting the first, partial line
// when the data starts inside the file (`fromStart` false). Pieces are split
// at every line feed, so data that ends with one yields an empty last piece.
std::string lastLines(std::string_view data, bool fromStart, int lines);

} // namespace orvane::LogFormat
