/*
 * Builds the text form of log lines and the rules around the file. A line is a UTC timestamp with
 * milliseconds, the bracketed level, and the message with its controls escaped, so one call always
 * makes exactly one line. shouldRotate compares size and age with maxBytes and maxAgeSeconds, and
 * lastLines cuts a window of bytes back to its last whole lines.
 */
#include "core/diagnostics/LogFormat.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>
#include <algorithm>

namespace orvane::LogFormat {

namespace {

// Line feeds, carriage returns and the other control characters (tab aside),
// and the Unicode line and paragraph separators, are written as escapes: a
// message can never start a line of its own. Everything else stays as it is.
void appendEscapingControls(std::string& out, std::string_view message)
{
    char escape[8];
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto c = static_cast<unsigned char>(message[i]);
        // Reads past the end give 0, so a multi-byte sequence cut at the end of the message falls
        // through to the plain copy.
        const auto next = i + 1 < message.size() ? static_cast<unsigned char>(message[i + 1]) : 0;
        const auto after = i + 2 < message.size() ? static_cast<unsigned char>(message[i + 2]) : 0;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            // Example: byte 0x1B becomes "\x1B".
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) { // U+0080 to U+009F
            std::snprintf(escape, sizeof escape, "\\u%04X", next);
            out += escape;
            i += 1;
        } else if (c == 0xE2 && next == 0x80 && (after == 0xA8 || after == 0xA9)) { // U+2028, U+2029
            out += after == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
}

} // namespace

std::string timestamp(Date date)
{
    const double unix = Dates::toUnix(date);
    double whole = std::floor(unix);
    // Rounding can reach 1000. Example: 12.9996 s gives 1000 ms, which carries to 13 s and 000 ms
    // instead of a four-digit fraction.
    long long millis = std::llround((unix - whole) * 1000.0);
    if (millis >= 1000) {
        whole += 1;
        millis -= 1000;
    }
    const std::time_t seconds = static_cast<std::time_t>(whole);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
        utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
}

std::string line(Date date, std::string_view level, std::string_view message)
{
    std::string out = timestamp(date);
    out += " [";
    out += level;
    out += "] ";
    appendEscapingControls(out, message);
    out += '\n';
    return out;
}

bool shouldRotate(std::optional<std::uint64_t> size, std::optional<Date> created, Date now)
{
    const bool tooBig = size && *size > maxBytes;
    // With no creation date the age counts as zero, so only size can trigger rotation.
    const Date since = created ? *created : now;
    return tooBig || now - since > maxAgeSeconds;
}

std::string lastLines(std::string_view data, bool fromStart, int lines)
{
    // A window starting mid-file likely opens with a partial line, so everything up to and
    // including the first newline is dropped. With no newline at all, the whole window is kept.
    if (!fromStart) {
        if (auto newline = data.find('\n'); newline != std::string_view::npos)
            data.remove_prefix(newline + 1);
    }
    std::vector<std::string_view> pieces;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t newline = data.find('\n', begin);
        if (newline == std::string_view::npos) {
            pieces.push_back(data.substr(begin));
            break;
        }
        pieces.push_back(data.substr(begin, newline - begin));
        begin = newline + 1;
    }
    // lines <= 0 keeps nothing. A trailing newline leaves an empty last piece, which counts as a
    // line. Example: "a\nb\n" asked for 2 lines gives "b\n".
    const std::size_t keep = lines <= 0 ? 0 : std::min(pieces.size(), static_cast<std::size_t>(lines));
    std::string out;
    for (std::size_t i = pieces.size() - keep; i < pieces.size(); ++i) {
        if (i != pieces.size() - keep)
            out += '\n';
        out += pieces[i];
    }
    return out;
}

} // namespace orvane::LogFormat
