/*
 * Turns each log call into a timestamped line. The line is first recorded as an error-reporter
 * breadcrumb, then appended to the log file on a dedicated serial queue, after a rotation check.
 * It is also copied to a system-log sink, and an error line additionally files an error report.
 * Process-wide settings (folder, sink, clock) live in one lazily created State guarded by a mutex:
 * they are read under the lock and used outside it. The reading helpers flush the queue, take the
 * last lines of a file within a byte window, and redact home folders, while describe() reduces
 * exceptions to short "<domain>#<code>" strings.
 */
#include "core/diagnostics/Log.h"

#include "core/common/OrvaneError.h"
#include "core/common/OrvaneErrorLog.h"
#include "core/common/SerialQueue.h"
#include "core/common/TextServices.h"
#include "core/common/XdgPaths.h"
#include "core/diagnostics/ErrorReporter.h"
#include "core/diagnostics/LogFormat.h"
#include "core/diagnostics/UserPaths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <syslog.h>
#include <system_error>
#include <typeinfo>
#include <unistd.h>

namespace orvane::Log {

namespace {

// `mutex` guards the directory, the sink, its chosen flag and the clock. The set of messages
// already warned has a mutex of its own, so warnOnce does not take the settings lock.
struct State {
    std::mutex mutex;
    std::optional<std::filesystem::path> directory;
    SystemLogSink systemLog;
    bool systemLogChosen = false;
    const Clock* clock = nullptr;

    std::mutex saidMutex;
    std::set<std::string, std::less<>> said;
};

State& state()
{
    static State s;
    return s;
}

// One queue for all lines keeps them in call order and runs one rotate-and-append at a time. It is
// created on the first line or flush.
SerialQueue& queue()
{
    static SerialQueue q("tarvikkit.log");
    return q;
}

// The clock pointer is copied under the lock but called outside it. With no test clock set, the
// system clock is used.
Date now()
{
    State& s = state();
    const Clock* clock = nullptr;
    {
        std::lock_guard lock(s.mutex);
        clock = s.clock;
    }
    return clock ? clock->now() : SystemClock::shared().now();
}

// Lowers only the bytes A to Z, independent of locale. It builds "orvane.log" and "orvane.old.log"
// from the app name.
std::string lowercaseAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string processName()
{
    return program_invocation_short_name ? program_invocation_short_name : "";
}

// Returns a sink that opens syslog once per process, on first use. INFO goes at LOG_INFO and every
// other level word, WARN included, goes at LOG_ERR. The "%.*s" format is needed because the view
// is not null-terminated and the message may hold '%'.
SystemLogSink syslogSink()
{
    return [](std::string_view level, std::string_view message) {
        static std::once_flag opened;
        std::call_once(opened, [] { ::openlog("com.zaq.orvane", LOG_PID, LOG_USER); });
        const int priority = level == "INFO" ? LOG_INFO : LOG_ERR;
        ::syslog(priority, "%.*s", static_cast<int>(message.size()), message.data());
    };
}

// The first mirrored line picks the default exactly once: syslog normally, an empty sink under
// tests, unless setSystemLogSink already marked a choice. The sink is copied out and called
// without the lock, so a sink that logs again does not block on s.mutex.
void mirror(std::string_view level, std::string_view message)
{
    State& s = state();
    SystemLogSink sink;
    {
        std::lock_guard lock(s.mutex);
        if (!s.systemLogChosen) {
            s.systemLogChosen = true;
            if (!isUnderTests())
                s.systemLog = syslogSink();
        }
        sink = s.systemLog;
    }
    if (sink)
        sink(level, message);
}

// Prefers the birth time. File systems that do not report it fall back to the modification time. A
// failed statx gives nullopt, which shouldRotate treats as a file created now.
std::optional<Date> creationDate(const std::filesystem::path& file)
{
    struct statx info { };
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    if (info.stx_mask & STATX_BTIME)
        return Dates::fromUnix(static_cast<double>(info.stx_btime.tv_sec) + info.stx_btime.tv_nsec / 1e9);
    if (info.stx_mask & STATX_MTIME)
        return Dates::fromUnix(static_cast<double>(info.stx_mtime.tv_sec) + info.stx_mtime.tv_nsec / 1e9);
    return std::nullopt;
}

// On the queue, before every write.
void rotateIfNeeded(const std::filesystem::path& file, Date at)
{
    std::error_code error;
    std::optional<std::uint64_t> size;
    if (const auto bytes = std::filesystem::file_size(file, error); !error)
        size = bytes;
    if (!size)
        return; // no file yet: nothing to rotate
    if (!LogFormat::shouldRotate(size, creationDate(file), at))
        return;
    // Only one older generation is kept: the previous old log is removed, then the current file is
    // renamed over it. Errors are ignored, and the next append recreates the file through O_CREAT.
    const auto old = file.parent_path() / (lowercaseAscii(appName()) + ".old.log");
    std::filesystem::remove(old, error);
    std::filesystem::rename(file, old, error);
}

void append(const std::filesystem::path& file, const std::string& bytes)
{
    // The file is opened again for every line, so a rename done by rotation just before is
    // followed at once. O_APPEND puts each write at the current end.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return; // the line is lost
    std::size_t done = 0;
    // Loops over short writes. EINTR retries, but any other error, or a write of zero bytes, drops
    // the rest of the line.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// The timestamp and the path are taken on the caller's thread. The line therefore carries the time
// of the call, not of the queue run, and a later setDirectory only moves later lines.
void write(std::string_view level, std::string_view message)
{
    ErrorReporter::breadcrumb(level, message);
    const Date at = now();
    std::string line = LogFormat::line(at, level, message);
    const std::filesystem::path file = fileURL();
    queue().post([file, line = std::move(line), at] {
        rotateIfNeeded(file, at);
        append(file, line);
    });
}

// __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. Any nonzero status
// keeps the raw name.
std::string demangled(const char* name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

// Example: a std::system_error in the generic category with value 2 gives "generic#2". Any other
// exception gives its demangled type with "#0", such as "std::runtime_error#0".
std::string domainAndCode(const std::exception& error)
{
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return std::string(system->code().category().name()) + "#" + std::to_string(system->code().value());
    return demangled(typeid(error).name()) + "#0";
}

} // namespace

const std::string& appName()
{
    static const std::string name = "Orvane";
    return name;
}

void info(std::string_view message)
{
    write("INFO", message);
    mirror("INFO", message);
}

void warn(std::string_view message)
{
    write("WARN", message);
    mirror("WARN", message);
}

// The message is recorded under saidMutex before warning, so two threads racing with the same text
// write it once. The set keeps every distinct message for the life of the process.
void warnOnce(std::string_view message)
{
    State& s = state();
    {
        std::lock_guard lock(s.saidMutex);
        if (!s.said.emplace(message).second)
            return;
    }
    warn(message);
}

void error(std::string_view message, ReportPolicy policy, std::source_location where)
{
    // "<folder>/<file>", like a module and its file.
    std::filesystem::path path(where.file_name());
    // Example: "/src/core/diagnostics/Log.cpp" becomes "diagnostics/Log.cpp". A bare "Log.cpp", or
    // "/Log.cpp" whose parent is the root, stays as the file name alone.
    std::string fileID = path.filename().string();
    if (path.has_parent_path() && path.parent_path().has_filename())
        fileID = path.parent_path().filename().string() + "/" + fileID;
    error(message, policy, fileID, where.line());
}

void error(std::string_view message, ReportPolicy policy, std::string_view fileID, std::uint32_t line)
{
    write("ERROR", message);
    mirror("ERROR", message);
    ErrorReporter::report(
        message, ErrorReporter::Level::error, std::string(fileID) + ":" + std::to_string(line), {}, policy);
}

void flush()
{
    // An empty task run synchronously returns only after every earlier task on the queue has
    // finished.
    queue().sync([] {});
}

std::optional<std::string> tail(int lines)
{
    flush();
    // Only the last 96,000 bytes are read, however large the log has grown.
    return tail(fileURL(), lines, 96'000);
}

std::optional<std::string> tail(const std::filesystem::path& file, int lines, std::uint64_t window)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    std::streamoff end = in.tellg();
    std::uint64_t start = 0;
    // start is window bytes before the end, or 0 for smaller files. Example: a 100,000-byte file
    // with a 96,000-byte window gives start 4,000. A failed tellg (-1) counts as an empty file and
    // yields nothing.
    if (end > 0 && static_cast<std::uint64_t>(end) > window)
        start = static_cast<std::uint64_t>(end) - window;
    if (end < 0)
        end = 0;
    in.clear();
    in.seekg(static_cast<std::streamoff>(start));
    if (!in)
        return std::nullopt;
    std::string data(static_cast<std::size_t>(static_cast<std::uint64_t>(end) - start), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    // gcount trims the buffer when fewer bytes were read than measured, for instance if the file
    // shrank meanwhile.
    data.resize(static_cast<std::size_t>(in.gcount()));
    if (data.empty())
        return std::nullopt;
    // start == 0 tells lastLines the data begins at a real line start. Otherwise it drops the
    // first, likely partial, line.
    std::string text = LogFormat::lastLines(data, start == 0, lines);
    // The window may cut a character; the file may hold any bytes.
    return redactingUserPaths(TextServices::repairedUtf8(text));
}

std::string describe(const std::exception& error)
{
    // The project's own error types and LogDescribable take priority. Only other exceptions get
    // the category or type form.
    if (const auto* own = dynamic_cast<const OrvaneError*>(&error))
        return logDescription(*own);
    if (const auto* describable = dynamic_cast<const LogDescribable*>(&error))
        return describable->logDescription();
    std::string text = domainAndCode(error);
    // Only one level of nesting is added. A nested cause that is not a std::exception adds
    // nothing.
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&error); nested && nested->nested_ptr()) {
        try {
            std::rethrow_exception(nested->nested_ptr());
        } catch (const std::exception& underlying) {
            text += " (" + domainAndCode(underlying) + ")";
        } catch (...) {
        }
    }
    return text;
}

std::string describe(const std::exception_ptr& error)
{
    // A null pointer and a thrown value that is not a std::exception both give "unknown#0".
    if (!error)
        return "unknown#0";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describe(e);
    } catch (...) {
        return "unknown#0";
    }
}

std::string redactingUserPaths(std::string_view text)
{
    // Cheap check first: the redaction pass runs only if "/home/" or a known home folder appears
    // in the text. Otherwise the text is returned unchanged.
    const auto& homes = UserPaths::homeFolders();
    bool mayHold = text.find("/home/") != std::string_view::npos;
    for (const auto& home : homes)
        mayHold = mayHold || text.find(home) != std::string_view::npos;
    if (!mayHold)
        return std::string(text);
    return UserPaths::redact(text, homes);
}

std::filesystem::path directory()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The default is resolved once and cached. Creation errors are ignored, so a folder that
    // cannot be made shows up only as lines that append drops.
    if (!s.directory) {
        std::filesystem::path folder = isUnderTests()
            ? std::filesystem::temp_directory_path() / (appName() + "TestLogs")
            : XdgPaths::logFolder();
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        s.directory = folder;
    }
    return *s.directory;
}

// Affects only lines logged after the call, because write captures the path at call time.
void setDirectory(std::filesystem::path folder)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.directory = std::move(folder);
}

std::filesystem::path fileURL()
{
    return directory() / (lowercaseAscii(appName()) + ".log");
}

bool isUnderTests()
{
    const std::string name = processName();
    // Example: "log_tests" counts, being longer than 6 characters and ending in "_tests". A name
    // that is just "_tests" does not.
    const bool testBinary = name == "xctest" || (name.size() > 6 && name.compare(name.size() - 6, 6, "_tests") == 0);
    return testBinary || std::getenv("ORVANE_UNDER_TESTS") != nullptr;
}

// Marks the sink chosen, so mirror's first-call default never replaces it. An empty function turns
// mirroring off.
void setSystemLogSink(SystemLogSink sink)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.systemLog = std::move(sink);
    s.systemLogChosen = true;
}

void useSyslog()
{
    setSystemLogSink(syslogSink());
}

// Stored as a raw pointer and read on every line, so the Clock must outlive its use or be reset to
// nullptr first.
void setClock(const Clock* clock)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.clock = clock;
}

} // namespace orvane::Log
