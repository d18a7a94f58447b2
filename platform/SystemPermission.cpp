/*
 * Maps each SystemPermission to its stored id, English title key, settings pane name and asked-for
 * flag key, and gives the help text for a missing one. The switches cover all six values; the
 * return after each switch is reached only for a value outside the enum and falls back to
 * accessibility's entry.
 */
#include "platform/SystemPermission.h"

#include "core/diagnostics/KitStrings.h"

namespace orvane::SystemPermissions {

std::string_view id(SystemPermission permission)
{
    switch (permission) {
    case SystemPermission::accessibility: return "accessibility";
    case SystemPermission::postEvents: return "postEvents";
    case SystemPermission::inputMonitoring: return "inputMonitoring";
    case SystemPermission::microphone: return "microphone";
    case SystemPermission::screenRecording: return "screenRecording";
    case SystemPermission::speechRecognition: return "speechRecognition";
    }
    return "accessibility";
}

// The inverse of id over `all`; an unknown text gives no permission, and ids compare
// case-sensitively.
std::optional<SystemPermission> fromId(std::string_view text)
{
    for (auto permission : all) {
        if (id(permission) == text)
            return permission;
    }
    return std::nullopt;
}

std::string_view titleKey(SystemPermission permission)
{
    switch (permission) {
    case SystemPermission::accessibility:
    case SystemPermission::postEvents: return "Accessibility";
    case SystemPermission::inputMonitoring: return "Input Monitoring";
    case SystemPermission::microphone: return "Microphone";
    case SystemPermission::screenRecording: return "Screen Recording";
    case SystemPermission::speechRecognition: return "Speech Recognition";
    }
    return "Accessibility";
}

std::string title(SystemPermission permission)
{
    // The English key doubles as the lookup key into KitStrings, so accessibility and postEvents
    // share one title.
    return KitStrings::localized(titleKey(permission));
}

std::string_view settingsPane(SystemPermission permission)
{
    switch (permission) {
    case SystemPermission::accessibility:
    case SystemPermission::postEvents: return "Privacy_Accessibility";
    case SystemPermission::inputMonitoring: return "Privacy_ListenEvent";
    case SystemPermission::microphone: return "Privacy_Microphone";
    case SystemPermission::screenRecording: return "Privacy_ScreenCapture";
    case SystemPermission::speechRecognition: return "Privacy_SpeechRecognition";
    }
    return "Privacy_Accessibility";
}

std::string requestedKey(SystemPermission permission)
{
    // For example microphone gives "tarvikkit.permission.requested.microphone"; changing an id
    // would lose the flags already stored under the old key.
    return "tarvikkit.permission.requested." + std::string(id(permission));
}

bool hasWaitedRequest(SystemPermission permission)
{
    // Only these two go through PermissionProbe::requestAndWait in Permissions; the other four are
    // asked without waiting.
    return permission == SystemPermission::microphone || permission == SystemPermission::speechRecognition;
}

Help help(SystemPermission permission)
{
    switch (permission) {
    // postEvents, inputMonitoring and screenRecording share the X11-session text below.
    case SystemPermission::microphone:
        return {"Микрофон не открывается", "Подключи микрофон и выбери его входом в настройках звука."};
    case SystemPermission::accessibility:
        return {"Специальные возможности выключены",
            "Включи специальные возможности (AT-SPI) в настройках рабочего стола и войди в сеанс заново."};
    case SystemPermission::postEvents:
    case SystemPermission::inputMonitoring:
    case SystemPermission::screenRecording:
        return {"Нужен сеанс X11",
            "Горячие клавиши и вставка текста работают в сеансе X11: выбери его на экране входа."};
    // Speech recognition falls through to the shared return, whose text says no permission is
    // needed; an out-of-range value gets the same text.
    case SystemPermission::speechRecognition: break;
    }
    return {"Распознавание речи", "Распознавание работает на этом компьютере: разрешение не нужно."};
}

} // namespace orvane::SystemPermissions
