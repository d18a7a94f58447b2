#include "platform/audio/BackupFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "core/common/OrvaneError.h"
#include "core/engine/AudioClip.h"
#include "core/engine/WAVEncoder.h"

namespace orvane::BackupFile {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failWith(const std::string& what, int error)
{
    throw OrvaneError::storage(what + ": " + std::strerror(error));
}

void writeAll(int fd, std::span<const std::uint8_t> bytes, off_t offset, const std::string& what)
{
    while (!bytes.empty()) {
        ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failWith(what, errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += n;
    }
}

class File {
public:
    File(const fs::path& path, int flags, const std::string& what)
        : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0644))
    {
        if (fd_ < 0)
            failWith(what, errno);
    }
    explicit File(int fd)
        : fd_(fd)
    {
    }
    ~File()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd() const { return fd_; }
    void close(const std::string& what)
    {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            failWith(what, errno);
    }

private:
    int fd_;
};

} // namespace

// A whole take, replacing the file at once (temporary file and rename), so
// the file is never seen half written.
void writeWhole(const fs::path& url, std::span<const float> samples)
{
    AudioClip clip;
    clip.samples.assign(samples.begin(), samples.end());
    const auto bytes = WAVEncoder::encode(clip);
    std::string pattern = url.string() + ".XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        failWith("mkstemp", errno);
    try {
        File file(fd);
        writeAll(file.fd(), bytes, 0, "write");
        file.close("close");
        if (::rename(pattern.c_str(), url.c_str()) != 0)
            failWith("rename", errno);
    } catch (...) {
        ::unlink(pattern.c_str());
        throw;
    }
}

// Writes the new samples right after the `flushed` ones (over whatever an
// earlier, interrupted flush left there, so nothing is written twice), cuts
// the file to the take's length and then writes the header for it.
void append(const fs::path& url, std::size_t flushed, std::span<const float> fresh, std::size_t total)
{
    File file(url, O_WRONLY, "open");
    const auto pcm = WAVEncoder::pcm(fresh);
    writeAll(file.fd(), pcm, static_cast<off_t>(WAVEncoder::headerSize + 2 * flushed), "write");
    if (::ftruncate(file.fd(), static_cast<off_t>(WAVEncoder::headerSize + 2 * total)) != 0)
        failWith("ftruncate", errno);
    writeAll(file.fd(), WAVEncoder::header(total, sampleRate), 0, "write");
    file.close("close");
}

// True when the file at `url` still holds the first `flushed` samples we wrote.
bool holdsFlushed(const fs::path& url, std::size_t flushed)
{
    std::error_code error;
    if (!fs::is_regular_file(url, error))
        return false;
    auto size = fs::file_size(url, error);
    return !error && size >= WAVEncoder::headerSize + 2 * flushed;
}

} // namespace orvane::BackupFile
