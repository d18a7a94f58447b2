/*
 * Wraps one sink and serializes calls to it: each line call appends a line feed and hands the
 * whole text to the sink once, under the mutex.
 */
#include "app/tools/ToolConsole.h"

#include <string>

namespace orvane::CLITools {

ToolConsole::ToolConsole(Sink sink)
    : sink_(std::move(sink))
{
}

ToolConsole ToolConsole::standardOutput()
{
    return ToolConsole([](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    });
}

void ToolConsole::line(std::string_view text)
{
    std::string whole(text);
    whole.push_back('\n');
    const std::lock_guard lock(mutex_);
    sink_(whole);
}

} // namespace orvane::CLITools
