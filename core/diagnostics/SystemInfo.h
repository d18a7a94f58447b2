#pragma once

// A description of the machine and the application in eight short key–value
// pairs, attached to every error report; nothing personal in it. Callable from
// any thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::SystemInfo {

// The processor's name (/proc/cpuinfo), "unknown" when it cannot be read;
// computed once.
const std::string& chip();
// Physical memory in whole GiB (rounded down), as text; computed once.
const std::string& ramGB();

// "model", "chip", "ram_gb", "cpu_cores", "macos" (the Linux system's name and
// version with the kernel release), "app_version", "app_path", "free_disk_gb".
std::map<std::string, std::string> collect();

// The pure pieces.
std::string ramGBFrom(std::uint64_t bytes);
// Bytes free divided by 10^9, rounded down; "?" when unknown.
std::string freeDiskGBFrom(std::optional<std::uint64_t> bytes);
// "<version> (<build>)", each missing half "?".
std::string appVersion(std::optional<std::string> version, std::optional<std::string> build);
// The installed prefix ("/usr", "/opt", "/app") the program runs from, else "other".
std::string appPathWord(std::string_view executable);
// The text before the first zero byte, invalid UTF-8 repaired.
std::string textBeforeZero(std::string_view bytes);
// The value of one key of an os-release file ("PRETTY_NAME"), unquoted.
std::optional<std::string> osReleaseValue(std::string_view contents, std::string_view key);

} // namespace orvane::SystemInfo
