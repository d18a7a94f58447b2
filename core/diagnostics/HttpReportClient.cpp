/*
 * Stores report events as `.event` files in a folder and uploads them over HTTP from a serial
 * worker queue. `capture` merges the client's contexts, tags and breadcrumbs into each event, then
 * the worker runs the `beforeSend` hook, writes the file, trims the queue and sends the files in
 * oldest-first order. Crash handlers record fatal signals and uncaught exceptions in a per-run
 * `.crash` file. On the next `start`, `adoptCrashFiles` turns each non-empty crash file into an
 * event. `start` must come before `capture` and `addBreadcrumb` do anything; `close` stops the
 * hang watch and restores the previous crash handlers.
 */
#include "core/diagnostics/HttpReportClient.h"

#include <atomic>

#include "core/common/Clock.h"
#include "core/common/ThreadScheduler.h"
#include "core/common/Uuid.h"
#include "core/diagnostics/Log.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <curl/curl.h>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <future>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace orvane {

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeAtomically(const fs::path& file, const std::string& text)
{
    // The text goes to a `.tmp` file and is then renamed into place, so no other code reading the
    // folder sees a partly written event; a leftover "x.event.tmp" has the extension ".tmp" and is
    // never sent.
    const fs::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        if (!out)
            return false;
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    return !error;
}

// "https://key@host/path" → the key and "https://host/path".
std::pair<std::string, std::string> splitKey(const std::string& endpoint)
{
    const auto scheme = endpoint.find("://");
    if (scheme == std::string::npos)
        return {"", endpoint};
    const auto hostStart = scheme + 3;
    const auto slash = endpoint.find('/', hostStart);
    const auto at = endpoint.find('@', hostStart);
    if (at == std::string::npos || (slash != std::string::npos && at > slash))
        return {"", endpoint};
    return {endpoint.substr(hostStart, at - hostStart), endpoint.substr(0, hostStart) + endpoint.substr(at + 1)};
}

std::vector<fs::path> filesWithExtension(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == extension)
            files.push_back(it->path());
    }
    // Names start with the time: oldest first.
    std::sort(files.begin(), files.end());
    return files;
}

std::string timeName(const Clock& clock)
{
    char text[32];
    // The fixed width of 14 with leading zeros keeps the names the same length, so the lexical
    // sort in `filesWithExtension` follows time.
    std::snprintf(text, sizeof text, "%014.3f", Dates::toUnix(clock.now()));
    return text;
}

// A queued report's file name: the time, then a number that grows within the
// process (two reports of one millisecond keep their order), then the id.
std::string eventFileName(const Clock& clock, const std::string& id)
{
    // The counter is shared by every client in the process and increases on each call.
    static std::atomic<std::uint64_t> written{0};
    char number[24];
    std::snprintf(number, sizeof number, "%010llu", static_cast<unsigned long long>(++written));
    return timeName(clock) + "-" + number + "-" + id + ".event";
}

size_t ignoreBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

} // namespace

HttpReportClient::HttpReportClient(fs::path folder, const Clock& clock)
    : folder_(std::move(folder))
    , clock_(clock)
{
}

// The hang thread goes before the worker because the hang callback posts to the worker through
// `capture`.
HttpReportClient::~HttpReportClient()
{
    close();
    hangThread_.reset();
    worker_.reset();
}

void HttpReportClient::start(const ReportClientOptions& options)
{
    {
        std::lock_guard lock(mutex_);
        options_ = options;
        running_ = true;
    }
    std::error_code error;
    fs::create_directories(folder_, error);
    // A start after `close` clears the closed flag, so the same worker can upload again.
    closed_ = false;
    if (!worker_)
        worker_ = std::make_unique<SerialQueue>("reports");
    // The crash file is named with the time and the process id, so runs never share a file.
    if (options.captureCrashes)
        CrashHandlers::install(folder_ / (timeName(clock_) + "-" + std::to_string(::getpid()) + ".crash"));
    // Adopting and sending run on the worker and do not block `start`.
    worker_->post([this] {
        adoptCrashFiles();
        sendQueued();
    });
    startHangWatch(options);
}

void HttpReportClient::startHangWatch(const ReportClientOptions& options)
{
    stopHangWatch();
    // Written as `!(x > 0)` so that a NaN timeout also leaves the hang watch off.
    if (!options.mainThread || !(options.appHangTimeout > 0))
        return;
    Scheduler* watcher = options.hangWatcher;
    if (!watcher) {
        if (!hangThread_)
            hangThread_ = std::make_unique<ThreadScheduler>("reports.hangs");
        watcher = hangThread_.get();
    }
    hangWatch_ = std::make_unique<HangWatch>(
        *watcher, *options.mainThread, options.appHangTimeout, [this](double seconds) { capture(hangEvent(seconds)); });
    hangWatch_->start();
}

void HttpReportClient::stopHangWatch()
{
    // A report on its way from the watcher finds the client closed and is dropped.
    if (hangWatch_)
        hangWatch_->stop();
    hangWatch_.reset();
}

void HttpReportClient::setContext(const std::string& name, const json::Value& dictionary)
{
    std::lock_guard lock(mutex_);
    contexts_[name] = dictionary;
}

void HttpReportClient::setTag(const std::string& name, const std::string& value)
{
    std::lock_guard lock(mutex_);
    tags_[name] = value;
}

void HttpReportClient::addBreadcrumb(Breadcrumb breadcrumb)
{
    std::function<void(Breadcrumb&)> hook;
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        hook = options_.beforeBreadcrumb;
    }
    // The hook runs outside the mutex, so a slow scrubber does not hold up `capture` or other
    // breadcrumbs.
    if (hook)
        hook(breadcrumb);
    std::lock_guard lock(mutex_);
    breadcrumbs_.push_back(std::move(breadcrumb));
    // A negative limit counts as 0, which keeps no breadcrumbs.
    while (breadcrumbs_.size() > static_cast<std::size_t>(std::max(0, options_.maxBreadcrumbs)))
        breadcrumbs_.pop_front();
}

void HttpReportClient::capture(ReportEvent event)
{
    std::function<void(ReportEvent&)> hook;
    {
        std::lock_guard lock(mutex_);
        if (!running_ || !worker_)
            return;
        for (const auto& [name, context] : contexts_)
            event.contexts.emplace(name, context);
        for (const auto& [name, value] : tags_)
            event.tags.emplace(name, value);
        event.breadcrumbs.assign(breadcrumbs_.begin(), breadcrumbs_.end());
        event.environment = options_.environment;
        hook = options_.beforeSend;
    }
    if (event.id.empty())
        event.id = Uuid::random().string();
    if (event.timestamp == 0)
        event.timestamp = SystemClock::shared().now();
    // The hook is copied into the task, so a later `start` with new options does not change how an
    // event already captured is scrubbed.
    worker_->post([this, event = std::move(event), hook]() mutable {
        if (hook)
            hook(event);
        writeAtomically(folder_ / eventFileName(clock_, event.id), json::dump(toJson(event)));
        trimQueue();
        sendQueued();
    });
}

void HttpReportClient::flush(double seconds)
{
    // Posts an empty task to the serial worker and waits for it, at most `seconds`, so everything
    // posted before it has run by then; a negative value waits not at all.
    if (!worker_ || closed_)
        return;
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    worker_->post([done] { done->set_value(); });
    finished.wait_for(std::chrono::duration<double>(std::max(0.0, seconds)));
}

void HttpReportClient::close()
{
    bool wasRunning = false;
    {
        std::lock_guard lock(mutex_);
        wasRunning = running_;
        running_ = false;
        breadcrumbs_.clear();
    }
    // Set outside the mutex; `sendQueued` checks it between files, so a send loop in progress
    // stops after its current post.
    closed_ = true;
    stopHangWatch();
    if (wasRunning)
        CrashHandlers::uninstall();
}

void HttpReportClient::adoptCrashFiles()
{
    std::function<void(ReportEvent&)> hook;
    std::string environment;
    {
        std::lock_guard lock(mutex_);
        hook = options_.beforeSend;
        environment = options_.environment;
    }
    for (const auto& file : filesWithExtension(folder_, ".crash")) {
        const std::string text = readAll(file);
        std::error_code error;
        // Our own crash file of this run is still empty; leave it be.
        if (text.empty())
            continue;
        Date when = SystemClock::shared().now();
        struct stat info { };
        if (::stat(file.c_str(), &info) == 0)
            when = Dates::fromUnix(static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9);
        ReportEvent event = crashEvent(text, when);
        event.environment = environment;
        if (hook)
            hook(event);
        // The crash file is removed only once its event is written, so a failed write leaves it
        // for the next start.
        if (writeAtomically(folder_ / eventFileName(clock_, event.id), json::dump(toJson(event))))
            fs::remove(file, error);
    }
    trimQueue();
}

void HttpReportClient::trimQueue()
{
    int limit = 100;
    {
        std::lock_guard lock(mutex_);
        limit = options_.maxCachedReports;
    }
    auto files = filesWithExtension(folder_, ".event");
    std::error_code error;
    // Deletes the oldest files beyond the limit: with a limit of 100 and 103 files, the first
    // three go.
    for (std::size_t i = 0; i + static_cast<std::size_t>(std::max(0, limit)) < files.size(); ++i)
        fs::remove(files[i], error);
}

void HttpReportClient::sendQueued()
{
    for (const auto& file : filesWithExtension(folder_, ".event")) {
        if (closed_)
            return;
        // Stopping at the first failure keeps the oldest-first order, and the next `start` or
        // `capture` retries from that file.
        if (!post(readAll(file)))
            return; // the service cannot be reached: keep the rest for later
        std::error_code error;
        fs::remove(file, error);
    }
}

// True when the event is done with: delivered, or refused for good.
bool HttpReportClient::post(const std::string& body)
{
    std::string endpoint;
    {
        std::lock_guard lock(mutex_);
        endpoint = options_.endpoint;
    }
    auto [key, url] = splitKey(endpoint);
    // A failed `curl_easy_init` counts as not sent, so the event stays queued.
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (!key.empty())
        headers = curl_slist_append(headers, ("X-Orvane-Report-Key: " + key).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Orvane/0.1 (Linux)");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
    // Without `NOSIGNAL`, libcurl may use signals for its timeouts, which does not work when it
    // runs on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only http and https are allowed, so the endpoint cannot name another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ignoreBody);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK)
        return false;
    // A 413 is dropped for good (true); a 408, a 429 or any 5xx returns false and the file stays
    // queued.
    if (status >= 200 && status < 300)
        return true;
    // A client error other than a rate limit will not get better by retrying.
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

ReportEvent HttpReportClient::crashEvent(const std::string& crashText, Date when)
{
    ReportEvent event;
    event.id = Uuid::random().string();
    event.timestamp = when;
    event.level = ReportLevel::fatal;
    ReportException exception;
    std::string exceptionType;
    std::istringstream lines(crashText);
    std::string line;
    // Lines may come in any order. A terminate followed by the SIGABRT from `abort` appends both a
    // "terminate" line and a "signal 6" line, giving the type SIGABRT with the exception type
    // added.
    while (std::getline(lines, line)) {
        if (line.rfind("signal ", 0) == 0) {
            const int number = std::atoi(line.c_str() + 7);
            const char* name = sigabbrev_np(number);
            exception.type = name ? std::string("SIG") + name : "signal";
            exception.value = "signal " + std::to_string(number);
        } else if (line.rfind("terminate ", 0) == 0) {
            int status = 0;
            // `type_info::name()` wrote the mangled name; when demangling fails, the raw name is
            // kept.
            char* text = abi::__cxa_demangle(line.c_str() + 10, nullptr, nullptr, &status);
            exceptionType = status == 0 && text ? text : line.substr(10);
            std::free(text);
        } else if (line.rfind("frame ", 0) == 0) {
            // "frame /path/to/image(function+0x12) [0x55d0c0ffee]"
            StackFrame frame;
            std::string rest = line.substr(6);
            const auto open = rest.find('(');
            const auto close = rest.find(')', open == std::string::npos ? 0 : open);
            const auto bracket = rest.rfind('[');
            // Without a "(", the image name is everything up to the first space.
            frame.package = rest.substr(0, open == std::string::npos ? rest.find(' ') : open);
            if (open != std::string::npos && close != std::string::npos)
                frame.function = rest.substr(open + 1, close - open - 1);
            if (bracket != std::string::npos)
                frame.address = std::strtoull(rest.c_str() + bracket + 1, nullptr, 16);
            exception.stacktrace.push_back(std::move(frame));
        }
    }
    if (exception.type.empty())
        exception.type = "crash";
    if (!exceptionType.empty())
        exception.value += (exception.value.empty() ? "" : ", ") + std::string("uncaught ") + exceptionType;
    event.message = "Падение: " + exception.type + (exceptionType.empty() ? "" : " (" + exceptionType + ")");
    // Crashes group by signal and exception type; the empty string is a part of the fingerprint
    // when no exception type was found.
    event.fingerprint = {"crash", exception.type, exceptionType};
    event.exceptions.push_back(std::move(exception));
    return event;
}

ReportEvent HttpReportClient::hangEvent(double seconds)
{
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1f", seconds);
    ReportEvent event;
    event.id = Uuid::random().string();
    event.timestamp = SystemClock::shared().now();
    event.level = ReportLevel::error;
    event.message = std::string("Зависание: главный поток не отвечал ") + duration + " с";
    // Every hang shares one fingerprint regardless of duration, so hangs of different lengths
    // group as one issue.
    event.fingerprint = {"app-hang"};
    event.tags["hang"] = "main-thread";
    event.exceptions.push_back(
        {.type = "AppHang", .value = std::string("main thread unresponsive for ") + duration + " s", .stacktrace = {}});
    return event;
}

namespace CrashHandlers {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE};
constexpr std::size_t pathCapacity = 4096;

// A fixed buffer filled at install time, so the handlers need no allocation to find the file.
char crashPath[pathCapacity];
std::atomic<bool> installed{false};
struct sigaction previous[std::size(fatalSignals)];
std::terminate_handler previousTerminate = nullptr;

int openCrashFile()
{
    // `O_APPEND` lets the terminate handler and the signal from its `abort` both write to the same
    // file.
    return ::open(crashPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

// The length is counted by hand and `write` is called directly, so the handler makes no stdio
// calls.
void writeText(int fd, const char* text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

// Digits are built in reverse and copied back: 11 gives "11", -6 gives "-6". The `i < 22` bound
// leaves room for the sign and the terminator.
void writeNumber(int fd, long value)
{
    char digits[24];
    int i = 0;
    bool negative = value < 0;
    unsigned long v = negative ? static_cast<unsigned long>(-value) : static_cast<unsigned long>(value);
    do {
        digits[i++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && i < 22);
    if (negative)
        digits[i++] = '-';
    char text[24];
    int j = 0;
    while (i > 0)
        text[j++] = digits[--i];
    text[j] = '\0';
    writeText(fd, text);
}

// Writes "frame <symbol line>" for each frame. backtrace_symbols_fd writes
// one symbol per line without a prefix; a second pass is not possible in a
// handler, so the prefix goes on a line of its own reading.
void writeFrames(int fd)
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    for (int i = 0; i < count; ++i) {
        writeText(fd, "frame ");
        ::backtrace_symbols_fd(&frames[i], 1, fd);
    }
}

// Writes "signal <n>" and the frames, then restores the default action and raises the signal again
// so the process ends as it would have.
void onSignal(int number, siginfo_t*, void*)
{
    const int fd = openCrashFile();
    if (fd >= 0) {
        writeText(fd, "signal ");
        writeNumber(fd, number);
        writeText(fd, "\n");
        writeFrames(fd);
        ::close(fd);
    }
    // Let the default action end the process.
    ::signal(number, SIG_DFL);
    ::raise(number);
}

void onTerminate()
{
    const int fd = openCrashFile();
    if (fd >= 0) {
        // `__cxa_current_exception_type` gives the type of the exception being handled, if there
        // is one; without one the line carries no type.
        if (const std::type_info* type = abi::__cxa_current_exception_type()) {
            writeText(fd, "terminate ");
            writeText(fd, type->name());
            writeText(fd, "\n");
        } else {
            writeText(fd, "terminate \n");
        }
        ::close(fd);
    }
    // `abort` raises SIGABRT, which the signal handler then records in the same file.
    std::abort();
}

} // namespace

void install(const fs::path& file)
{
    const std::string path = file.string();
    // A path too long for the buffer means no handlers are installed at all.
    if (path.size() + 1 > pathCapacity)
        return;
    // A second install first restores the handlers saved by the first, so `previous` never holds
    // this file's own handlers.
    if (installed.exchange(true))
        uninstall();
    installed = true;
    std::memcpy(crashPath, path.c_str(), path.size() + 1);
    // The first call of backtrace loads what it needs; never in a handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);
    for (std::size_t i = 0; i < std::size(fatalSignals); ++i) {
        struct sigaction action { };
        action.sa_sigaction = onSignal;
        // `SA_RESETHAND` makes a second fault inside the handler take the default action;
        // `SA_ONSTACK` uses an alternate signal stack if the thread has one.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(fatalSignals[i], &action, &previous[i]);
    }
    previousTerminate = std::set_terminate(onTerminate);
}

void uninstall()
{
    // Does nothing unless handlers are installed, so `close` and the destructor may both call it.
    if (!installed.exchange(false))
        return;
    for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
        ::sigaction(fatalSignals[i], &previous[i], nullptr);
    std::set_terminate(previousTerminate);
    // An empty crash file of a run that did not crash is not kept.
    std::error_code error;
    // The file exists only if a handler opened it. An empty one has no content to report and is
    // removed; one with content is kept for `adoptCrashFiles`.
    if (fs::exists(crashPath, error) && fs::file_size(crashPath, error) == 0)
        fs::remove(crashPath, error);
}

} // namespace CrashHandlers
} // namespace orvane
