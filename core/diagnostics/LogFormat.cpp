#include "core/diagnostics/LogFormat.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>
#include <algorithm>

namespace orvane::LogFormat {

std::string timestamp(Date date)
{
    const double unix = Dates::toUnix(date);
    double whole = std::floor(unix);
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
    out += message;
    out += '\n';
    return out;
}

bool shouldRotate(std::optional<std::uint64_t> size, std::optional<Date> created, Date now)
{
    const bool tooBig = size && *size > maxBytes;
    const Date since = created ? *created : now;
    return tooBig || now - since > maxAgeSeconds;
}

std::string lastLines(std::string_view data, bool fromStart, int lines)
{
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
