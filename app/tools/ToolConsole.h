#pragma once

// Where the tools' lines go: standard output, each line one write of its text
// and a line feed, flushed at once, so that every line written before the
// process ends reaches the reader (a pipe included). Safe from any thread;
// lines never interleave.

#include <cstdio>
#include <functional>
#include <mutex>
#include <string_view>

namespace orvane::CLITools {

class ToolConsole {
public:
    // Receives each text with its line feed.
    using Sink = std::function<void(std::string_view)>;

    explicit ToolConsole(Sink sink);
    // Standard output.
    static ToolConsole standardOutput();

    // Writes the text and a line feed. A text that holds a line feed shows as
    // two lines.
    void line(std::string_view text);

private:
    std::mutex mutex_;
    Sink sink_;
};

} // namespace orvane::CLITools
