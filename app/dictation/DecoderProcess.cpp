/*
 * Runs the decoder program as a child started with posix_spawn and reads its output through a
 * pipe. The child gets /dev/null as stdin and stdout, and the file and the pipe's write end at the
 * protocol's descriptor numbers. Every descriptor from the protocol's count upward is closed, and
 * every signal is at its default and unblocked. `read` drains the non-blocking read end in a
 * polling loop that also checks interruption and the child's resident memory. `end` closes the
 * pipe, kills and reaps the child and keeps the description of how it ended. The destructor calls
 * `end`, so destroying the object ends the process.
 */
#include "app/dictation/DecoderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/dictation/decoder/DecoderProtocol.h"
#include "core/common/FileDescriptor.h"
#include "core/common/OrvaneError.h"
#include "core/common/SharedLibrary.h"

extern char** environ;

namespace orvane {

namespace {

// A copy of `fd` numbered above the ones the program gets, so that placing
// one never overwrites another.
int copyAbove(int fd)
{
    // The copy is close-on-exec; the spawn's dup2 gives the target number without that flag, so
    // only the placed descriptors survive the exec.
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
}

[[noreturn]] void cannotStart(const std::string& why)
{
    throw OrvaneError::engineUnavailable("чтение аудиофайлов: " + why);
}

} // namespace

const std::optional<std::filesystem::path>& DecoderProcess::installed()
{
    // A function-local static: the search runs on the first call only, and its answer, found or
    // not, is kept for the life of the process.
    static const std::optional<std::filesystem::path> found = []() -> std::optional<std::filesystem::path> {
        for (const auto& folder : SharedLibrary::searchPath()) {
            const auto candidate = folder / "orvane-audio-decoder";
            // The first folder in search order that holds an executable of this name wins.
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return std::nullopt;
    }();
    return found;
}

DecoderProcess::DecoderProcess(
    const std::filesystem::path& program, int file, const std::vector<std::string>& arguments)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        cannotStart(std::strerror(errno));
    FileDescriptor reading(ends[0]);
    FileDescriptor writing(ends[1]);
    // The copies and `writing` are closed when the constructor returns, so the parent keeps only
    // the read end. Without that, the read end would never see end-of-file after the child exits.
    const FileDescriptor fileCopy(copyAbove(file));
    const FileDescriptor writingCopy(copyAbove(writing.get()));
    if (fileCopy.get() < 0 || writingCopy.get() < 0)
        cannotStart(std::strerror(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileCopy.get(), DecoderProtocol::fileDescriptor);
    posix_spawn_file_actions_adddup2(&actions, writingCopy.get(), DecoderProtocol::pipeDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, DecoderProtocol::descriptorCount);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with no signal blocked and every signal at its default action, whatever the
    // calling thread blocks or ignores.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // posix_spawn returns the error number rather than setting errno, hence strerror(failed)
    // below.
    const int failed = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        pid_ = -1;
        cannotStart(std::strerror(failed));
    }
    ::fcntl(reading.get(), F_SETFL, O_NONBLOCK);
    pipe_ = reading.release();
}

DecoderProcess::~DecoderProcess()
{
    end();
}

DecoderProcess::Read DecoderProcess::read(
    std::span<std::byte> into, const std::function<bool()>& interrupted, std::size_t memoryLimit)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto tick = std::chrono::milliseconds(tickMilliseconds);
    // Starting one tick in the past makes the first pass look at memory at once.
    auto looked = Clock::now() - tick;
    std::size_t got = 0;
    while (got < into.size()) {
        if (interrupted())
            return Read::interrupted;
        // The memory look opens and parses a /proc file, so it runs at most once per tick.
        if (const auto now = Clock::now(); now - looked >= tick) {
            looked = now;
            if (residentBytes() > memoryLimit)
                return Read::overMemory;
        }
        const ssize_t n = ::read(pipe_, into.data() + got, into.size() - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        // Zero means end-of-file: every write end is closed, because the child exited or closed
        // it.
        if (n == 0)
            return Read::ended;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return Read::ended;
        // Waits for data for at most one tick, then loops back to the checks.
        pollfd waiting{pipe_, POLLIN, 0};
        ::poll(&waiting, 1, tickMilliseconds);
    }
    return Read::done;
}

std::string DecoderProcess::end()
{
    if (pipe_ >= 0) {
        ::close(pipe_);
        pipe_ = -1;
    }
    if (pid_ > 0) {
        // A process that has ended keeps the status it ended with.
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        if (WIFEXITED(status))
            ended_ = "exit " + std::to_string(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            ended_ = "signal " + std::to_string(WTERMSIG(status));
    }
    // A later call finds pipe_ and pid_ at -1 and returns the same text again.
    return ended_;
}

std::size_t DecoderProcess::residentBytes() const
{
    char path[64];
    // The second field of statm is resident pages: 5000 pages with 4096-byte pages give 20,480,000
    // bytes.
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid_));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    // When the file can't be read or parsed, the result is 0, and 0 never passes the limit.
    if (fd < 0)
        return 0;
    char text[128] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    unsigned long size = 0;
    unsigned long resident = 0;
    if (n <= 0 || std::sscanf(text, "%lu %lu", &size, &resident) != 2)
        return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace orvane
