/*
 * Turns a path into a 16 kHz mono clip by opening the file here and decoding it in a separate
 * decoder process, and runs that work off the main thread. `load` checks that the decoder program
 * is installed, opens the file through `openRecognised` and starts a `DecoderProcess` with that
 * descriptor and three arguments, then hands over to `receive`. `receive` reads header-framed
 * messages until an end or failure message arrives. Each refusal becomes an `AudioFileError` whose
 * `what()` is the user's text from `userText` and whose log description is the technical detail.
 * `AudioFileLoader` queues each load on its own serial worker and posts the result to the main
 * scheduler, where it is dropped if the loader has gone.
 */
#include "app/dictation/AudioFileLoader.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "app/dictation/DecoderProcess.h"
#include "app/dictation/decoder/DecoderProtocol.h"
#include "core/common/FileDescriptor.h"
#include "core/common/OrvaneError.h"

namespace orvane {

namespace {

// What the user is told: the file's name and what is wrong with it. The
// controller puts it after "Не удалось открыть файл: ".
std::string userText(AudioFileError::Reason reason, const std::filesystem::path& file)
{
    using R = AudioFileError::Reason;
    // Only the file name is shown, never its folder, and it is put between guillemets:
    // "/home/u/a.mp3" is shown as «a.mp3».
    const std::string name = "«" + file.filename().string() + "»";
    switch (reason) {
    case R::missing: return name + " не найден";
    case R::unreadable: return "нет прав на чтение " + name;
    case R::noSound: return "в " + name + " нет звука";
    case R::unsupported: return "звук в " + name + " записан в формате, который не поддерживается";
    case R::tooSlow: return name + " читается слишком долго";
    // `notAudio` breaks out of the switch, so it shares the fallback text below with any value
    // outside the enum.
    case R::notAudio: break;
    }
    return name + " — не аудиофайл или файл повреждён";
}

} // namespace

// The base message is built from the reason and the file alone; the detail (strerror text, decoder
// status or code) is kept apart for the log.
AudioFileError::AudioFileError(Reason reason, const std::filesystem::path& file, std::string detail)
    : std::runtime_error(userText(reason, file))
    , reason_(reason)
    , detail_(std::move(detail))
{
}

std::string AudioFileError::logDescription() const
{
    return detail_;
}

namespace AudioFileLoading {

namespace {

using Reason = AudioFileError::Reason;
namespace protocol = DecoderProtocol;

// File systems whose files are the kernel's own: reading one can block, or
// hand a process's or the machine's state to whatever the samples go to.
bool kernelVirtual(const struct statfs& system)
{
    // The check goes by the magic number that fstatfs reports; any type not listed, disk and
    // network file systems among them, is accepted.
    switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case BINFMTFS_MAGIC:
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
        return true;
    default: return false;
    }
}

// Maps an errno from open or fstat to a reason. A missing path or a non-directory path component
// is `missing`, a permission refusal is `unreadable`, and any other error is `notAudio`; the
// strerror text becomes the log detail.
[[noreturn]] void refuseToOpen(int error, const std::filesystem::path& file)
{
    const std::string why = std::strerror(error);
    if (error == ENOENT || error == ENOTDIR)
        throw AudioFileError(Reason::missing, file, why);
    if (error == EACCES || error == EPERM)
        throw AudioFileError(Reason::unreadable, file, why);
    throw AudioFileError(Reason::notAudio, file, why);
}

// Opens the file for reading once it is known to be a regular file of a
// real file system. It is first looked at without being opened (O_PATH
// opens no FIFO or device, so no writer waiting on one is let go), then
// reopened through that very look, and checked to be the file looked at.
FileDescriptor openRecognised(const std::filesystem::path& file)
{
    const FileDescriptor looked(::open(file.c_str(), O_PATH | O_CLOEXEC));
    if (looked.get() < 0)
        refuseToOpen(errno, file);
    struct stat recognised {};
    struct statfs system {};
    if (::fstat(looked.get(), &recognised) != 0 || ::fstatfs(looked.get(), &system) != 0)
        refuseToOpen(errno, file);
    // Directories, FIFOs, sockets and device nodes are refused before a single byte is read from
    // them.
    if (!S_ISREG(recognised.st_mode))
        throw AudioFileError(Reason::notAudio, file, "not a regular file");
    if (kernelVirtual(system))
        throw AudioFileError(Reason::notAudio, file, "a file of the kernel's virtual file systems");
    constexpr int reading = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Opening /proc/self/fd/N of the O_PATH descriptor reopens the inode that was just checked,
    // even if the name has since been renamed or replaced.
    const std::string same = "/proc/self/fd/" + std::to_string(looked.get());
    FileDescriptor opened(::open(same.c_str(), reading));
    // Only ENOENT, meaning no /proc, falls back to the name; any other error, EACCES for example,
    // goes to refuseToOpen.
    if (opened.get() < 0 && errno == ENOENT) // no /proc: by name, then checked below
        opened = FileDescriptor(::open(file.c_str(), reading));
    if (opened.get() < 0)
        refuseToOpen(errno, file);
    struct stat now {};
    if (::fstat(opened.get(), &now) != 0)
        refuseToOpen(errno, file);
    // Same device, same inode and still regular. After the fallback open by name, this check is
    // what catches a file swapped between the two opens.
    if (now.st_dev != recognised.st_dev || now.st_ino != recognised.st_ino || !S_ISREG(now.st_mode))
        throw AudioFileError(Reason::notAudio, file, "replaced while it was opened");
    return opened;
}

} // namespace

AudioClip load(const std::filesystem::path& path, std::stop_token stop, const Limits& limits)
{
    // The deadline is fixed before the decoder is started, so the time it takes to start also
    // counts against the limit.
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    const auto& program = DecoderProcess::installed();
    if (!program)
        throw OrvaneError::engineUnavailable("чтение аудиофайлов: orvane-audio-decoder не установлен");
    std::optional<DecoderProcess> decoder;
    {
        // This descriptor lives only in this block; the DecoderProcess takes its own copy, so this
        // one is closed before any reading starts.
        const FileDescriptor file = openRecognised(path);
        // The decoder gets the file's name (it has only the descriptor), the longest length and
        // the memory limit as text. The defaults give "7200.000000" (to_string of a double) and
        // "268435456".
        decoder.emplace(*program, file.get(),
            std::vector<std::string>{path.filename().string(), std::to_string(limits.maxSeconds),
                std::to_string(limits.decoderMemory)});
    }
    return receive(*decoder, path, std::move(stop), limits, deadline);
}

AudioClip receive(DecoderProcess& decoder, const std::filesystem::path& path, std::stop_token stop,
    const Limits& limits, std::chrono::steady_clock::time_point deadline)
{
    // `read` asks this on every pass, so a stop request and the deadline both end a wait within
    // one tick.
    const std::function<bool()> interrupted = [&] {
        return stop.stop_requested() || std::chrono::steady_clock::now() >= deadline;
    };
    // The decoder is killed first; then a stop request is told apart from the deadline, so a stop
    // is a cancellation and anything else is the time running out.
    auto raiseInterruption = [&]() {
        decoder.end();
        if (stop.stop_requested())
            throw OrvaneError::cancelled();
        throw AudioFileError(Reason::tooSlow, path, "time limit reached");
    };
    // The decoder failed, or said what it must not: the file is refused, the
    // log says what happened.
    auto refuse = [&](const std::string& what) {
        // `end()` kills and reaps the process and returns how it ended, so the detail reads, for
        // example, "ended without an answer, signal 11".
        const std::string detail = what + ", " + decoder.end();
        Log::warn("Файл «" + path.filename().string() + "» не прочитан: декодер — " + detail);
        throw AudioFileError(Reason::notAudio, path, detail);
    };
    auto take = [&](std::span<std::byte> into) {
        // `take` returns normally only once `into` is completely full. Every other outcome throws
        // through raiseInterruption or refuse, so the returns after those calls are never reached.
        switch (decoder.read(into, interrupted, limits.decoderMemory)) {
        case DecoderProcess::Read::done: return;
        case DecoderProcess::Read::interrupted:
            raiseInterruption();
            return;
        case DecoderProcess::Read::overMemory:
            // Shifting right by 20 gives whole mebibytes: the default 268435456 bytes is shown as
            // 256.
            refuse("passed its memory limit of " + std::to_string(limits.decoderMemory >> 20) + " MB");
            return;
        case DecoderProcess::Read::ended: refuse("ended without an answer"); return;
        }
    };

    // The longest clip is set aside at once (pages are taken only as they
    // are filled), so the clip is never moved or regrown on its way.
    const std::size_t maxSamples = protocol::maxSamples(limits.maxSeconds);
    AudioClip clip;
    clip.sampleRate = targetRate;
    clip.samples.reserve(maxSamples);
    while (true) {
        protocol::Header header{};
        // Every message starts with a fixed-size header that names its kind and the size of the
        // payload that follows it.
        take(std::as_writable_bytes(std::span(&header, 1)));
        if (header.kind == protocol::Kind::samples) {
            // A block must be non-empty, hold only whole floats and be no larger than the
            // protocol's block maximum. With 4-byte floats, a size of 6 is refused because 6 % 4
            // is 2.
            if (header.size == 0 || header.size % sizeof(float) != 0 || header.size > protocol::maxSamplesBytes)
                refuse("a block of " + std::to_string(header.size) + " bytes");
            const std::size_t count = header.size / sizeof(float);
            // The total is checked before the resize, so the samples never go past the room
            // reserved above and the vector is never reallocated.
            if (clip.samples.size() + count > maxSamples)
                refuse("more samples than the longest clip");
            const std::size_t at = clip.samples.size();
            // The new tail is zero-filled by the resize and then overwritten by the read; only
            // this block is checked afterwards.
            clip.samples.resize(at + count);
            const std::span<float> block = std::span(clip.samples).subspan(at);
            take(std::as_writable_bytes(block));
            // Infinities fail the range test as well, so each sample accepted is finite.
            for (const float sample : block)
                if (!(sample >= -1.0f && sample <= 1.0f)) // NaN too
                    refuse("a sample that is not finite within -1...1");
        } else if (header.kind == protocol::Kind::end && header.size == 0) {
            // An end message must carry no payload; the decoder is ended and reaped before the
            // clip is returned.
            decoder.end();
            return clip;
        } else if (header.kind == protocol::Kind::failure && header.size == sizeof(protocol::Failure)) {
            // A failure message is taken only with exactly one Failure record as its payload; any
            // other size falls through to "an unknown message".
            protocol::Failure failure{};
            take(std::as_writable_bytes(std::span(&failure, 1)));
            decoder.end();
            const std::string code = "ffmpeg#" + std::to_string(failure.code);
            // Three decoder reasons become user-facing `AudioFileError` reasons; `format` and
            // `tooLong` become `badResponse` errors instead.
            switch (failure.reason) {
            case protocol::Reason::notAudio: throw AudioFileError(Reason::notAudio, path, code);
            case protocol::Reason::noSound: throw AudioFileError(Reason::noSound, path, code);
            case protocol::Reason::unsupported: throw AudioFileError(Reason::unsupported, path, code);
            case protocol::Reason::format: throw OrvaneError::badResponse("формат файла");
            case protocol::Reason::tooLong: throw OrvaneError::badResponse("слишком длинный файл");
            }
            // Reached only for a reason value that none of the cases above names.
            refuse("an unknown failure");
        } else {
            refuse("an unknown message");
        }
    }
}

} // namespace AudioFileLoading

// `alive_` exists only for its weak copies: a posted result checks them to learn whether the
// loader still exists.
AudioFileLoader::AudioFileLoader(Scheduler& main, AudioFileLoading::Limits limits)
    : main_(main)
    , limits_(limits)
    , alive_(std::make_shared<bool>(true))
    , worker_(std::make_unique<SerialQueue>("orvane.audiofile"))
{
}

// The stop request comes first so that a running decode is interrupted. `alive_` is reset before
// the worker, so any result that reaches the main scheduler after this point is dropped.
AudioFileLoader::~AudioFileLoader()
{
    stop_.request_stop();
    alive_.reset();
    worker_.reset();
}

void AudioFileLoader::load(std::filesystem::path file, Done done)
{
    std::weak_ptr<bool> alive = alive_;
    worker_->post([this, file = std::move(file), done = std::move(done), alive, stop = stop_.get_token()]() mutable {
        Result result;
        try {
            // Every exception, cancellation and timeout included, becomes `result.error`, and the
            // clip stays empty.
            result.clip = AudioFileLoading::load(file, stop, limits_);
        } catch (...) {
            result.error = std::current_exception();
        }
        main_.post([alive, done = std::move(done), result = std::move(result)]() mutable {
            // This runs on the main scheduler. If the loader was destroyed after the worker posted
            // the result, `done` is not called.
            if (alive.lock())
                done(std::move(result));
        });
    });
}

} // namespace orvane
