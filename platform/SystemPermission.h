#pragma once

// The six privacy permissions the kit knows, how each is named and stored,
// and the three states a permission can be in. On Linux there are no per-
// application privacy prompts: each permission stands for what the
// application needs of the desktop (see PermissionProbe).

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

enum class SystemPermission {
    accessibility,
    postEvents,
    inputMonitoring,
    microphone,
    screenRecording,
    speechRecognition
};
enum class PermissionStatus { granted, denied, notDetermined };

namespace SystemPermissions {

inline constexpr std::array<SystemPermission, 6> all{SystemPermission::accessibility, SystemPermission::postEvents,
    SystemPermission::inputMonitoring, SystemPermission::microphone, SystemPermission::screenRecording,
    SystemPermission::speechRecognition};

// The stored name ("accessibility", "postEvents", …).
std::string_view id(SystemPermission permission);
std::optional<SystemPermission> fromId(std::string_view id);
// The English title key ("Accessibility", shared by postEvents).
std::string_view titleKey(SystemPermission permission);
// The title for the current locale.
std::string title(SystemPermission permission);
// The name of the settings pane ("Privacy_Accessibility", …), shared by
// accessibility and postEvents.
std::string_view settingsPane(SystemPermission permission);
// "tarvikkit.permission.requested.<id>".
std::string requestedKey(SystemPermission permission);
// Whether the system's answer to a request is awaited (microphone, speech).
bool hasWaitedRequest(SystemPermission permission);

// What the user can do on this desktop about a permission that is missing:
// shown where no settings panel opens for it, and by the dictation that
// cannot start without the microphone.
struct Help {
    std::string title;
    std::string detail;
    friend bool operator==(const Help&, const Help&) = default;
};
Help help(SystemPermission permission);

} // namespace SystemPermissions
} // namespace orvane
