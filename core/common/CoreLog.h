#pragma once

#include <functional>
#include <string_view>

namespace orvane::CoreLog {

enum class Level { info, warn, error };

using Sink = std::function<void(Level, std::string_view)>;

// Replaces where core messages go. The application installs its log here; the
// default writes to standard error. Passing an empty sink restores the default.
void setSink(Sink sink);

void write(Level level, std::string_view message);
inline void info(std::string_view m)
{
    write(Level::info, m);
}
inline void warn(std::string_view m)
{
    write(Level::warn, m);
}
inline void error(std::string_view m)
{
    write(Level::error, m);
}

} // namespace orvane::CoreLog
