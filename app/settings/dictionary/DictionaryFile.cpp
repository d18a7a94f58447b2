/*
 * Reads and writes the dictionary's text file. read checks that the path is an existing regular
 * file, reads at most one byte past the limit so that an oversize file is caught without loading
 * all of it, then checks UTF-8 and strips a leading byte-order mark. write fills a hidden
 * temporary file beside the target, syncs it and renames it over the target; on any failure it
 * removes the temporary file and throws.
 */
#include "app/settings/dictionary/DictionaryFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <unistd.h>

#include "core/common/OrvaneError.h"
#include "core/common/TextServices.h"

namespace orvane::settings::DictionaryFile {

namespace {

std::string systemError(int code)
{
    return std::strerror(code);
}

} // namespace

std::string read(const std::filesystem::path& file)
{
    std::error_code error;
    // The error code only keeps status from throwing: a failed lookup gives a status that exists()
    // reports as false, which leads to "файл не найден".
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status))
        throw OrvaneError::storage("файл не найден");
    if (!std::filesystem::is_regular_file(status))
        throw OrvaneError::storage("это не файл");

    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw OrvaneError::storage("не удалось открыть файл: " + systemError(errno));
    std::string text;
    // It asks for maxBytes + 1 bytes so that getting all of them means the file is over the limit;
    // a file of exactly 16 MiB gives gcount equal to maxBytes and passes.
    text.resize(static_cast<std::size_t>(maxBytes) + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad())
        throw OrvaneError::storage("не удалось прочитать файл");
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxBytes)
        throw OrvaneError::storage("файл больше 16 МБ — это не похоже на словарь");
    if (!TextServices::isValidUtf8(text))
        throw OrvaneError::storage("файл не в кодировке UTF-8");
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    return text;
}

void write(const std::filesystem::path& file, const std::string& text)
{
    std::string name = file.filename().string();
    name.insert(0, 1, '.');
    name += ".XXXXXX";
    // For /d/words.txt this builds the template /d/.words.txt.XXXXXX. mkstemp fills in the X's and
    // creates the file in the target's own directory, so the rename stays on one filesystem.
    std::string temp = (file.parent_path() / name).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw OrvaneError::storage(systemError(errno));
    // A new file gets the usual permissions, not the private ones of a temporary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::size_t written = 0;
    int failure = 0;
    // Short writes and EINTR are retried. The first other error stops the loop and is kept for the
    // report.
    while (written < text.size() && failure == 0) {
        const auto n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno != EINTR)
            failure = errno;
        else if (n > 0)
            written += static_cast<std::size_t>(n);
    }
    // Syncing before the rename makes the bytes reach the disk before the new file takes the
    // target's name.
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temp.c_str(), file.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temp.c_str());
        throw OrvaneError::storage(systemError(failure));
    }
}

} // namespace orvane::settings::DictionaryFile
