#pragma once

// The audio decoder program (orvane-audio-decoder, see
// decoder/DecoderProtocol.h) run over one opened file. It is started with
// that file and the write end of a pipe and nothing else, read through the
// pipe, watched for its resident memory, and ended at once, killed and
// reaped, when its owner is done with it or goes, whatever it is doing.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane {

class DecoderProcess {
public:
    // The installed decoder program: found beside the application's own
    // libraries, through the program's run path (installed and in the build
    // alike); none when it is missing.
    static const std::optional<std::filesystem::path>& installed();

    // Starts `program` with `file` (the caller keeps its own descriptor) and
    // these arguments. Throws OrvaneError::engineUnavailable when it cannot
    // be started.
    DecoderProcess(const std::filesystem::path& program, int file, const std::vector<std::string>& arguments);
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    enum class Read {
        done,
        // The pipe ended first: the process has ended or closed it.
        ended,
        // `interrupted` said so.
        interrupted,
        // The process's resident memory passed the limit.
        overMemory,
    };
    // Fills `into` from the pipe. While it waits, it asks `interrupted` and
    // looks at the process's resident memory at least every `tick`.
    Read read(std::span<std::byte> into, const std::function<bool()>& interrupted, std::size_t memoryLimit);

    // Ends the process (killed, unless it has ended by itself) and says how
    // it ended, for the log: "exit 0", "signal 11".
    std::string end();

    static constexpr int tickMilliseconds = 10;

private:
    std::size_t residentBytes() const;

    pid_t pid_ = -1;
    int pipe_ = -1;
    std::string ended_;
};

} // namespace orvane
