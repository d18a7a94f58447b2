/*
 * Resolves the XDG base folders from the environment, with fallbacks under the home folder, and
 * builds the application's own paths beneath them. Each call reads the environment again.
 */
#include "core/common/XdgPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace orvane::XdgPaths {

namespace {

std::filesystem::path fromVariable(const char* name, const char* fallbackUnderHome)
{
    const char* value = std::getenv(name);
    if (value && *value) {
        std::filesystem::path path(value);
        // A relative value is ignored as if it were unset, and the default under home is used
        // instead.
        if (path.is_absolute())
            return path;
    }
    return home() / fallbackUnderHome;
}

} // namespace

std::filesystem::path home()
{
    const char* value = std::getenv("HOME");
    if (value && *value)
        return value;
    // With HOME unset or empty, the password database entry for the real user id gives the folder;
    // failing that, the root folder is used.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::filesystem::path configHome()
{
    return fromVariable("XDG_CONFIG_HOME", ".config");
}
std::filesystem::path dataHome()
{
    return fromVariable("XDG_DATA_HOME", ".local/share");
}
std::filesystem::path stateHome()
{
    return fromVariable("XDG_STATE_HOME", ".local/state");
}
std::filesystem::path cacheHome()
{
    return fromVariable("XDG_CACHE_HOME", ".cache");
}

std::filesystem::path defaultsFile()
{
    return configHome() / "orvane" / "defaults.json";
}
std::filesystem::path supportFolder()
{
    return dataHome() / "Orvane";
}
std::filesystem::path logFolder()
{
    return stateHome() / "Orvane";
}

} // namespace orvane::XdgPaths
