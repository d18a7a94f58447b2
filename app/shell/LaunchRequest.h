#pragma once

// What a start of the program asks of the running application: open a link
// of the application's own scheme, transcribe a local audio file, or just
// come forward (no argument). Command-line arguments and messages from a
// second start are read here; anything else is refused with a reason.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane {

struct LaunchRequest {
    enum class Kind { reopen, url, file };
    Kind kind = Kind::reopen;
    // The link as given, or the file's absolute path.
    std::string value;

    static LaunchRequest reopen() { return {}; }
    static LaunchRequest url(std::string link) { return {Kind::url, std::move(link)}; }
    static LaunchRequest file(std::string path) { return {Kind::file, std::move(path)}; }

    friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

struct LaunchRefusal {
    std::string reason;
    friend bool operator==(const LaunchRefusal&, const LaunchRefusal&) = default;
};

namespace LaunchRequests {

// Longest link or path taken (a message longer than this is refused).
inline constexpr std::size_t maxLength = 8192;

// Whether the text starts with the application's scheme ("orvane:", any case).
bool hasOwnScheme(std::string_view text);

// The first argument decides: a link of the application's scheme, a local
// audio file (a path, relative to `workingDirectory`, or a file:// URL of this
// machine) that exists, or no argument at all. Later arguments are ignored.
std::variant<LaunchRequest, LaunchRefusal> fromArguments(
    const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory);

// One line sent from a second start to the running one, and back.
std::string encode(const LaunchRequest& request);
// Checks the message again as if it came from the command line: the sender
// is another process of the same user, but its text is still outside input.
std::optional<LaunchRequest> decode(std::string_view message);

} // namespace LaunchRequests
} // namespace orvane
