/*
 * Gathers facts about the machine and the app as strings, on Linux. Sources are the DMI product
 * name, the "model name" line of /proc/cpuinfo, sysconf for memory and cores, /etc/os-release with
 * uname, the build's version macros, the executable's path and free space in the home folder. chip
 * and ramGB are computed once per process, while collect reads the rest on every call. The helpers
 * after collect turn raw values into the reported strings without touching the system.
 */
#include "core/diagnostics/SystemInfo.h"

#include "core/common/TextServices.h"
#include "core/common/XdgPaths.h"

#include <fstream>
#include <sstream>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <system_error>
#include <filesystem>
#include <unistd.h>

#ifndef ORVANE_VERSION
// An empty default, which nonEmpty turns into nullopt, so appVersion shows "?".
#define ORVANE_VERSION ""
#endif
#ifndef ORVANE_BUILD
#define ORVANE_BUILD ""
#endif

namespace orvane::SystemInfo {

namespace {

// Reads the whole file in binary mode. Returns nullopt only when it cannot be opened.
std::optional<std::string> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trimmed(std::string text)
{
    // Trims spaces, tabs, CR and LF. A text made only of these becomes empty.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::string> cpuModel()
{
    auto info = readFile("/proc/cpuinfo");
    if (!info)
        return std::nullopt;
    std::istringstream lines(*info);
    std::string line;
    while (std::getline(lines, line)) {
        // The first line that starts with "model name" and contains a colon wins. Without such a
        // line the result is nullopt.
        if (line.rfind("model name", 0) == 0) {
            if (auto colon = line.find(':'); colon != std::string::npos)
                return trimmed(line.substr(colon + 1));
        }
    }
    return std::nullopt;
}

std::string selfExecutable()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // Returns an empty string when the link cannot be read.
    return error ? std::string() : path.string();
}

std::optional<std::string> nonEmpty(const char* text)
{
    if (!text || !*text)
        return std::nullopt;
    return std::string(text);
}

} // namespace

const std::string& chip()
{
    // A function-local static, so the value is computed once, on the first call, and that first
    // call is thread-safe.
    static const std::string value = [] {
        auto model = cpuModel();
        // A missing or empty model gives "unknown". Otherwise the text is cut at the first NUL and
        // repaired to valid UTF-8.
        return model && !model->empty() ? textBeforeZero(*model) : std::string("unknown");
    }();
    return value;
}

const std::string& ramGB()
{
    static const std::string value = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGE_SIZE);
        // sysconf returns -1 on failure. Either value being non-positive gives 0 bytes, which
        // ramGBFrom reports as "0".
        const std::uint64_t bytes
            = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
        return ramGBFrom(bytes);
    }();
    return value;
}

std::map<std::string, std::string> collect()
{
    std::map<std::string, std::string> info;
    auto model = readFile("/sys/devices/virtual/dmi/id/product_name");
    // The product name is trimmed and then cleaned like the CPU model. A missing or blank file
    // gives "unknown".
    info["model"] = model && !trimmed(*model).empty() ? textBeforeZero(trimmed(*model)) : "unknown";
    info["chip"] = chip();
    info["ram_gb"] = ramGB();
    // If sysconf fails it returns -1, and the max turns that into 1.
    info["cpu_cores"] = std::to_string(std::max(1L, ::sysconf(_SC_NPROCESSORS_CONF)));

    std::string system = "Linux";
    if (auto release = readFile("/etc/os-release")) {
        if (auto pretty = osReleaseValue(*release, "PRETTY_NAME"))
            system = *pretty;
    }
    utsname names{};
    if (::uname(&names) == 0)
        system += std::string(" (") + names.sysname + " " + names.release + ")";
    // Stored under the "macos" key. Example value: "<PRETTY_NAME> (Linux <release>)", or "Linux
    // (…)" without os-release.
    info["macos"] = system;

    info["app_version"] = appVersion(nonEmpty(ORVANE_VERSION), nonEmpty(ORVANE_BUILD));
    info["app_path"] = appPathWord(selfExecutable());

    std::optional<std::uint64_t> free;
    struct statvfs volume { };
    // The free space is the blocks available to unprivileged users times the fragment size. If
    // statvfs fails, the value stays unset and shows as "?".
    if (::statvfs(XdgPaths::home().c_str(), &volume) == 0)
        free = static_cast<std::uint64_t>(volume.f_bavail) * static_cast<std::uint64_t>(volume.f_frsize);
    info["free_disk_gb"] = freeDiskGBFrom(free);
    return info;
}

std::string ramGBFrom(std::uint64_t bytes)
{
    // Binary gibibytes rounded down: 17179869184 bytes gives "16", and 8000000000 gives "7".
    return std::to_string(bytes >> 30);
}

std::string freeDiskGBFrom(std::optional<std::uint64_t> bytes)
{
    // Decimal gigabytes rounded down: 250000000000 gives "250". Unknown gives "?".
    return bytes ? std::to_string(*bytes / 1'000'000'000ULL) : "?";
}

std::string appVersion(std::optional<std::string> version, std::optional<std::string> build)
{
    // Example: ("1.2", nullopt) gives "1.2 (?)".
    return (version ? *version : "?") + " (" + (build ? *build : "?") + ")";
}

std::string appPathWord(std::string_view executable)
{
    // A path containing "/build/" anywhere is "other", even under /usr/.
    if (executable.find("/build/") != std::string_view::npos)
        return "other";
    // Otherwise the first matching prefix is returned without its trailing slash: "/opt/app/bin"
    // gives "/opt".
    for (std::string_view prefix : {"/usr/", "/opt/", "/app/"}) {
        if (executable.rfind(prefix, 0) == 0)
            return std::string(prefix.substr(0, prefix.size() - 1));
    }
    return "other";
}

std::string textBeforeZero(std::string_view bytes)
{
    // The text is cut at the first NUL byte before UTF-8 repair.
    if (auto zero = bytes.find('\0'); zero != std::string_view::npos)
        bytes = bytes.substr(0, zero);
    return TextServices::repairedUtf8(bytes);
}

std::optional<std::string> osReleaseValue(std::string_view contents, std::string_view key)
{
    std::istringstream lines{std::string(contents)};
    std::string line;
    // The "=" in the prefix stops "NAME" from matching "NAME_X=" lines. The first matching line
    // wins.
    const std::string prefix = std::string(key) + "=";
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::string value = trimmed(line.substr(prefix.size()));
        // One pair of matching outer quotes is removed: NAME="Example OS" gives Example OS. A lone
        // or mismatched quote is kept.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

} // namespace orvane::SystemInfo
