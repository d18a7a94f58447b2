#pragma once

// Commands of the application's own URL scheme, for other applications,
// scripts and links:
//   orvane://record[?mode=…]         start a dictation, or stop the running one
//   orvane://record/start[?mode=…]   start a dictation
//   orvane://record/stop             stop the running dictation
//   orvane://pause                   pause or resume
//   orvane://cancel                  cancel the running dictation
//   orvane://settings                open the settings window
// Scheme and command words are read in any case; the words may stand in the
// host or in the path. The mode is only a text: the receiver looks it up by
// id or name among the user's modes.

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class URLCommand {
public:
    enum class Kind { toggle, start, stop, pause, cancel, settings };

    static constexpr std::string_view scheme = "orvane";

    static URLCommand toggle(std::optional<std::string> mode = std::nullopt) { return {Kind::toggle, std::move(mode)}; }
    static URLCommand start(std::optional<std::string> mode = std::nullopt) { return {Kind::start, std::move(mode)}; }
    static URLCommand stop() { return {Kind::stop, std::nullopt}; }
    static URLCommand pause() { return {Kind::pause, std::nullopt}; }
    static URLCommand cancel() { return {Kind::cancel, std::nullopt}; }
    static URLCommand settings() { return {Kind::settings, std::nullopt}; }

    // The command a URL gives; absent for a URL of another scheme, a malformed
    // URL, or one that is not exactly one of the commands above.
    static std::optional<URLCommand> parse(std::string_view url);

    Kind kind() const { return kind_; }
    // The mode text of toggle and start, trimmed of spaces and tabs, never
    // empty; always absent for the other commands.
    const std::optional<std::string>& mode() const { return mode_; }

    friend bool operator==(const URLCommand&, const URLCommand&) = default;

private:
    URLCommand(Kind kind, std::optional<std::string> mode)
        : kind_(kind)
        , mode_(std::move(mode))
    {
    }

    Kind kind_;
    std::optional<std::string> mode_;
};

} // namespace orvane
