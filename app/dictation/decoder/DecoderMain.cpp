// orvane-audio-decoder: decodes one audio file from outside into 16 kHz mono
// samples, in a process of its own, so that a decoder's crash, overread or
// runaway allocation costs one refused file and never the application, its
// memory or the user's other files. What it is given and what it says:
// DecoderProtocol.h. The application watches its memory and time and ends it
// whenever it likes.

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "app/dictation/decoder/AudioTrack.h"
#include "app/dictation/decoder/ClipConverter.h"
#include "app/dictation/decoder/DecoderProtocol.h"

#ifdef __SANITIZE_ADDRESS__
// The sanitizer build: freed memory is not held back for long (it would count
// as resident), a huge allocation fails as it would under the memory limit,
// and there is no leak check at the end (the process ends without one).
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:allocator_may_return_null=1:max_allocation_size_mb=512:detect_leaks=0";
}
#endif

namespace {

using namespace orvane;
namespace protocol = DecoderProtocol;

// Nothing but the file and the pipe from here on: every other descriptor is
// closed and no new one can be made, so no demuxer or decoder can open a
// file, a socket or a pipe. A child of an application that is gone ends too.
void lockDown(std::size_t memoryLimit)
{
    ::close_range(protocol::descriptorCount, ~0u, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    // No core file of a crash (its memory is the file's); standard error,
    // which may be the application's log file, stays writable.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    const rlimit descriptors{protocol::descriptorCount, protocol::descriptorCount};
    ::setrlimit(RLIMIT_NOFILE, &descriptors);
#ifndef __SANITIZE_ADDRESS__
    // The kernel's limit on the heap and every private mapping; the
    // sanitizer's shadow memory would not fit in it, so there the
    // application's watch of the resident memory is the limit.
    const rlimit memory{memoryLimit, memoryLimit};
    ::setrlimit(RLIMIT_DATA, &memory);
#else
    (void)memoryLimit;
#endif
}

void writeAll(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(protocol::pipeDescriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            ::_exit(3); // the application has stopped listening
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void send(protocol::Kind kind, const void* payload, std::size_t size)
{
    const protocol::Header header{kind, static_cast<std::uint32_t>(size)};
    writeAll(&header, sizeof header);
    if (size > 0)
        writeAll(payload, size);
}

void sendSamples(std::span<const float> samples)
{
    constexpr std::size_t most = protocol::maxSamplesBytes / sizeof(float);
    while (!samples.empty()) {
        const std::size_t count = std::min(most, samples.size());
        send(protocol::Kind::samples, samples.data(), count * sizeof(float));
        samples = samples.subspan(count);
    }
}

void decode(const std::string& name, double maxSeconds)
{
    AudioTrack track(protocol::fileDescriptor, name);
    if (track.rate() < protocol::minRate || track.rate() > protocol::maxRate)
        throw DecodeFailure(protocol::Reason::format);
    if (track.duration() && *track.duration() > maxSeconds)
        throw DecodeFailure(protocol::Reason::tooLong);
    ClipConverter clip(
        track.rate(), static_cast<std::size_t>(track.channels()), protocol::maxSamples(maxSeconds), sendSamples);
    while (true) {
        const std::span<float> frames = track.next();
        if (frames.empty())
            break;
        clip.push(frames);
    }
    clip.finish();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string name = argv[1];
    const double maxSeconds = std::strtod(argv[2], nullptr);
    const auto memoryLimit = static_cast<std::size_t>(std::strtoull(argv[3], nullptr, 10));
    if (!std::isfinite(maxSeconds) || maxSeconds <= 0 || memoryLimit == 0)
        return 2;
    lockDown(memoryLimit);
    try {
        decode(name, maxSeconds);
        send(protocol::Kind::end, nullptr, 0);
    } catch (const DecodeFailure& failure) {
        send(protocol::Kind::failure, &failure.failure(), sizeof(protocol::Failure));
    } catch (const std::bad_alloc&) {
        const protocol::Failure failure{protocol::Reason::notAudio, 0};
        send(protocol::Kind::failure, &failure, sizeof failure);
    }
    // No clean-up: the process ends here and gives everything back at once.
    ::_exit(0);
}
