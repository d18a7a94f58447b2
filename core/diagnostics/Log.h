#pragma once

// The application's one log. Every event worth keeping becomes one line in
// "<appname>.log" in the log folder ($XDG_STATE_HOME/Orvane), rotated to
// "<appname>.old.log" above 2,000,000 bytes or after 7 days, and mirrored to
// the system log. Every line is also a breadcrumb of the error reporter, and
// an error line files an error report. Callable from any thread: lines are
// written on a serial queue of their own and no caller waits for the disk,
// except `flush()` and `tail()`.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "core/common/Clock.h"
#include "core/diagnostics/ReportPolicy.h"

namespace orvane {

// An error that supplies its own log text.
class LogDescribable {
public:
    virtual ~LogDescribable() = default;
    virtual std::string logDescription() const = 0;
};

namespace Log {

// "Orvane": names the log folder (as it is) and the log file (lower case).
const std::string& appName();

void info(std::string_view message);
void warn(std::string_view message);
// Warns only the first time this exact message is given in the process.
void warnOnce(std::string_view message);
// Writes an ERROR line, then files an error report grouped by the caller's
// file and line ("<folder>/<file>:<line>").
void error(std::string_view message, ReportPolicy policy, std::source_location where = std::source_location::current());
// The same with an explicit file identifier and line.
void error(std::string_view message, ReportPolicy policy, std::string_view fileID, std::uint32_t line);

// Returns when every line queued before the call is in the file. Never call
// it from a task of the log's own queue.
void flush();
// The last `lines` lines of the log file (flushed first), redacted; nothing
// when the file cannot be read.
std::optional<std::string> tail(int lines);
// The last lines of any file within the last `window` bytes, redacted.
std::optional<std::string> tail(const std::filesystem::path& file, int lines, std::uint64_t window);

// One line describing an error: its own log text (`OrvaneError`,
// `LogDescribable`), "<category>#<code>" for a system error, else
// "<type>#0"; a nested system error is added in parentheses.
std::string describe(const std::exception& error);
std::string describe(const std::exception_ptr& error);

// The text with the user's home folders, and any other user's folder under
// /home, replaced by "~".
std::string redactingUserPaths(std::string_view text);

// The log folder. Its default is computed (and created) on first read:
// $XDG_STATE_HOME/Orvane, or "OrvaneTestLogs" in the temporary folder under
// tests. A folder set here is used as it is and not created.
std::filesystem::path directory();
void setDirectory(std::filesystem::path folder);
// directory() / "<appname lower case>.log".
std::filesystem::path fileURL();
// Whether the process is a test binary ("…_tests", "xctest") or runs with
// ORVANE_UNDER_TESTS set.
bool isUnderTests();

// Where the system-log copy goes: by default syslog (info and warnings at
// their levels, errors at the error level), nowhere under tests. A sink gets
// the level word and the message.
using SystemLogSink = std::function<void(std::string_view level, std::string_view message)>;
void setSystemLogSink(SystemLogSink sink);
void useSyslog();
// The clock the lines and the rotation age are read from (tests); nullptr
// restores the system clock.
void setClock(const Clock* clock);

} // namespace Log
} // namespace orvane
