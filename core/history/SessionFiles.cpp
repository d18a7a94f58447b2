#include "core/history/SessionFiles.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include <sys/stat.h>

namespace orvane::SessionFiles {

bool isSafeName(std::string_view name)
{
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos
        && name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<Entry> inspect(const std::filesystem::path& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    double unix = static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
    return Entry{
        .isRegularFile = S_ISREG(info.st_mode),
        .size = static_cast<std::uint64_t>(info.st_size),
        .modified = Dates::fromUnix(unix),
    };
}

std::optional<std::vector<std::string>> list(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return std::nullopt;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    if (error)
        return std::nullopt;
    return names;
}

std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

bool remove(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::remove(path, error) && !error;
}

} // namespace orvane::SessionFiles
