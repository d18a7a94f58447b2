/*
 * Carries out the history store's file-system steps with POSIX calls and the standard filesystem
 * library, turning each failure into an absent result or false. The two recursive walks work
 * relative to an open parent folder's descriptor: each entry is examined with fstatat without
 * following links, and a folder is opened through OpenFolder, which refuses a symbolic link. Depth
 * counts from 0 at the given path, and a walk past deepestFolder levels fails instead of recursing
 * on.
 */
#include "core/history/SessionFiles.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::SessionFiles {

namespace {

// Folders nested deeper than this are damage; their walk gives up instead of
// exhausting the stack.
constexpr int deepestFolder = 64;

Date modifiedOf(const struct stat& info)
{
    // st_mtim splits the time into whole seconds and nanoseconds, joined here as fractional
    // seconds: 10 s and 250000000 ns give 10.25.
    return Dates::fromUnix(static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
}

// A folder opened relative to its parent, refusing a symbolic link, with its listing.
struct OpenFolder {
    DIR* dir = nullptr;
    OpenFolder(int parent, const char* name)
    {
        int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // When fdopendir fails, the descriptor is still open and is closed here; once it succeeds,
        // closedir in the destructor closes it.
        if (fd >= 0 && !(dir = ::fdopendir(fd)))
            ::close(fd);
    }
    ~OpenFolder()
    {
        if (dir)
            ::closedir(dir);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd() const { return ::dirfd(dir); }

    // Calls `visit(name)` for every entry but "." and ".."; false when the listing fails.
    template <typename Visit>
    bool forEach(Visit visit)
    {
        // readdir gives null both at the end and on an error, telling them apart only through
        // errno, so errno is cleared before each call.
        errno = 0;
        while (dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                if (!visit(entry->d_name))
                    return false;
            errno = 0;
        }
        return errno == 0;
    }
};

std::optional<Date> newestAt(int parent, const char* name, int depth)
{
    struct stat info { };
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    Date newest = modifiedOf(info);
    if (!S_ISDIR(info.st_mode))
        return newest;
    if (depth >= deepestFolder)
        return std::nullopt;
    OpenFolder folder(parent, name);
    if (!folder.dir)
        return std::nullopt;
    const bool listed = folder.forEach([&](const char* child) {
        auto date = newestAt(folder.fd(), child, depth + 1);
        if (date)
            newest = std::max(newest, *date);
        // Returning false at the first unreadable child stops the listing, and forEach then
        // reports failure, so one unreadable part makes the whole date absent.
        return date.has_value();
    });
    if (!listed)
        return std::nullopt;
    return newest;
}

bool removeAt(int parent, const char* name, int depth)
{
    struct stat info { };
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    if (depth >= deepestFolder)
        return false;
    {
        OpenFolder folder(parent, name);
        if (!folder.dir)
            return false;
        bool removedAll = true;
        // Unlike newestAt, a failing child does not stop the listing: the rest are still removed
        // and removedAll keeps the failure. The call comes before && so it still runs after an
        // earlier failure.
        folder.forEach([&](const char* child) {
            removedAll = removeAt(folder.fd(), child, depth + 1) && removedAll;
            return true;
        });
        if (!removedAll)
            return false;
    }
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

} // namespace

bool isSafeName(std::string_view name)
{
    // Any name holding "..", even inside a longer one such as "a..b", is refused, not only the
    // parent entry itself.
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos
        && name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<Entry> inspect(const std::filesystem::path& path)
{
    struct stat info { };
    // lstat describes a symbolic link itself, so a link is neither a regular file nor a folder
    // here.
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return Entry{
        .isRegularFile = S_ISREG(info.st_mode),
        .size = static_cast<std::uint64_t>(info.st_size),
        .modified = modifiedOf(info),
        .isFolder = S_ISDIR(info.st_mode),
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
    // std::filesystem::remove gives false when nothing existed at the path, so a missing entry
    // gives false here, unlike removeTree.
    return std::filesystem::remove(path, error) && !error;
}

std::optional<Date> newestModification(const std::filesystem::path& path)
{
    return newestAt(AT_FDCWD, path.c_str(), 0);
}

bool removeTree(const std::filesystem::path& path)
{
    return removeAt(AT_FDCWD, path.c_str(), 0);
}

} // namespace orvane::SessionFiles
