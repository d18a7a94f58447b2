/*
 * Answers permission questions on Linux by probing the running session. X11 extensions are checked
 * through a short-lived display connection, the microphone by briefly opening a PulseAudio record
 * stream, and accessibility through the AT-SPI bus properties on the session D-Bus. The microphone
 * answer is cached in microphoneOpens_; once a background queue exists, status returns the cached
 * value and posts a fresh check whose result comes back through the main scheduler. alive_ holds a
 * pointer to the probe that the destructor clears, so results arriving afterwards are dropped.
 * openSettings tries desktop-specific commands and falls back to the help callback.
 */
#include "platform/permissions/LinuxPermissionProbe.h"

#include "core/diagnostics/Log.h"
#include "platform/LaunchCandidates.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <X11/Xlib.h>
#include <cstdlib>
#include <filesystem>
#include <pulse/simple.h>

namespace orvane {

namespace {

// True only when DISPLAY is set and non-empty and the server reports the named extension. Each
// call opens and closes its own display connection.
bool hasX11Extension(const char* name)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    Display* connection = XOpenDisplay(nullptr);
    if (!connection)
        return false;
    int opcode = 0;
    int event = 0;
    int error = 0;
    const bool present = XQueryExtension(connection, name, &opcode, &event, &error);
    XCloseDisplay(connection);
    return present;
}

// An explicit PULSE_SERVER counts as present without being checked. Otherwise the native socket
// must exist under XDG_RUNTIME_DIR; a filesystem error counts as absent, because the error_code
// overload does not throw.
bool pulseServerAround()
{
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && std::filesystem::exists(std::filesystem::path(runtime) / "pulse" / "native", error);
}

bool microphoneOpens()
{
    // Never let the check start a sound server of its own.
    if (!pulseServerAround())
        return false;
    // Requests 16-bit mono at 16 kHz from the default source. The stream is opened only to see
    // whether it can be, and is freed at once without reading.
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 16000, 1};
    int error = 0;
    pa_simple* stream = pa_simple_new(
        nullptr, "Orvane", PA_STREAM_RECORD, nullptr, "permission check", &spec, nullptr, nullptr, &error);
    if (!stream)
        return false;
    pa_simple_free(stream);
    return true;
}

bool accessibilityOn()
{
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    // This takes two steps: the bus must hand out a non-empty address, and then its IsEnabled
    // property must be true. Each D-Bus call waits at most 500 ms.
    QDBusInterface address("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", QDBusConnection::sessionBus());
    address.setTimeout(500);
    QDBusReply<QString> reply = address.call("GetAddress");
    if (!reply.isValid() || reply.value().isEmpty())
        return false;
    QDBusInterface properties(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", QDBusConnection::sessionBus());
    properties.setTimeout(500);
    QDBusReply<QDBusVariant> enabled = properties.call("Get", "org.a11y.Status", "IsEnabled");
    return enabled.isValid() && enabled.value().variant().toBool();
}

bool switchAccessibilityOn()
{
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    QDBusInterface properties(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", QDBusConnection::sessionBus());
    properties.setTimeout(500);
    // The Set reply is ignored. Success is judged by reading the status back, so a refused Set
    // returns false.
    properties.call("Set", "org.a11y.Status", "IsEnabled", QVariant::fromValue(QDBusVariant(true)));
    return accessibilityOn();
}

PermissionStatus of(bool granted)
{
    return granted ? PermissionStatus::granted : PermissionStatus::denied;
}

} // namespace

LinuxPermissionProbe::LinuxPermissionProbe(ProcessLauncher& launcher, std::function<void(SystemPermission)> help)
    : launcher_(launcher)
    , help_(std::move(help))
    , alive_(std::make_shared<LinuxPermissionProbe*>(this))
{
}

// Clearing the shared pointer first makes any result already posted to the main scheduler find
// null and skip microphoneChecked.
LinuxPermissionProbe::~LinuxPermissionProbe()
{
    *alive_ = nullptr;
    checks_.reset();
}

// Calling again replaces the scheduler and callback but keeps the existing queue.
void LinuxPermissionProbe::checkMicrophoneInBackground(Scheduler& main, std::function<void()> changed)
{
    main_ = &main;
    microphoneChanged_ = std::move(changed);
    if (!checks_)
        checks_ = std::make_unique<SerialQueue>("orvane.microphone-check");
}

PermissionStatus LinuxPermissionProbe::microphoneStatus()
{
    // Without a queue, every call checks synchronously. With one, only the first call (no cached
    // answer yet) does, and later calls return the cache.
    if (!checks_ || !microphoneOpens_) {
        microphoneOpens_ = microphoneOpens();
        return of(*microphoneOpens_);
    }
    // Opening a stream waits for the sound server: never on this thread.
    if (!checkingMicrophone_) {
        // The flag keeps at most one background check in flight; only microphoneChecked clears it,
        // on the main scheduler.
        checkingMicrophone_ = true;
        std::weak_ptr<LinuxPermissionProbe*> weak = alive_;
        // The lambda captures the weak pointer and the scheduler pointer instead of this, so the
        // worker never touches the probe. Only the hop onto the main scheduler dereferences it,
        // after checking that the probe is still alive.
        checks_->post([weak, main = main_] {
            const bool opens = microphoneOpens();
            main->post([weak, opens] {
                if (auto alive = weak.lock(); alive && *alive)
                    (*alive)->microphoneChecked(opens);
            });
        });
    }
    return of(*microphoneOpens_);
}

void LinuxPermissionProbe::microphoneChecked(bool opens)
{
    checkingMicrophone_ = false;
    // Example: the cache holds true. If the check finds true, only the flag clears; if it finds
    // false, the cache becomes false and the callback runs once.
    if (microphoneOpens_ == opens)
        return;
    microphoneOpens_ = opens;
    if (microphoneChanged_)
        microphoneChanged_();
}

PermissionStatus LinuxPermissionProbe::status(SystemPermission permission)
{
    switch (permission) {
    case SystemPermission::accessibility: return of(accessibilityOn());
    case SystemPermission::postEvents: return of(hasX11Extension("XTEST"));
    case SystemPermission::inputMonitoring: return of(hasX11Extension("XInputExtension"));
    case SystemPermission::microphone: return microphoneStatus();
    // Screen recording needs only an X11 display name; no server connection is made.
    case SystemPermission::screenRecording: {
        const char* display = std::getenv("DISPLAY");
        return of(display && *display);
    }
    case SystemPermission::speechRecognition: return PermissionStatus::granted;
    }
    // Reached only if the switch gets a value outside the enumerators.
    return PermissionStatus::denied;
}

bool LinuxPermissionProbe::requestWithoutWaiting(SystemPermission permission)
{
    // Accessibility is the only permission that can be switched on here; the rest just report
    // their current status.
    if (permission == SystemPermission::accessibility)
        return switchAccessibilityOn();
    return status(permission) == PermissionStatus::granted;
}

void LinuxPermissionProbe::requestAndWait(SystemPermission permission, std::function<void(bool)> answer)
{
    // Nothing to ask the user: the answer is what can be opened now.
    const bool granted = status(permission) == PermissionStatus::granted;
    if (answer)
        answer(granted);
}

void LinuxPermissionProbe::openSettings(SystemPermission permission)
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // An unset XDG_CURRENT_DESKTOP becomes empty, which matches no desktop and yields no commands,
    // so the help callback is used directly.
    if (const auto commands = settingsCommands(permission, desktop ? desktop : ""); !commands.empty()) {
        try {
            LaunchCandidates::launchFirst(launcher_, commands);
            return;
        } catch (const std::exception& error) {
            Log::warn("Не открыть настройки: " + Log::describe(error));
        }
    }
    if (help_)
        help_(permission);
}

std::vector<std::vector<std::string>> LinuxPermissionProbe::settingsCommands(
    SystemPermission permission, const std::string& currentDesktop)
{
    // This is a substring match, so a colon-separated value such as 'X-Custom:GNOME' counts as
    // GNOME. If both names appear, GNOME wins because it is tested first.
    const bool gnome = currentDesktop.find("GNOME") != std::string::npos;
    const bool kde = currentDesktop.find("KDE") != std::string::npos;
    // Older Plasma 5 releases name KDE's settings "systemsettings5".
    const auto inKDE = [](const char* module) {
        return std::vector<std::vector<std::string>>{{"systemsettings", module}, {"systemsettings5", module}};
    };
    switch (permission) {
    case SystemPermission::microphone:
        if (gnome)
            return {{"gnome-control-center", "sound"}};
        if (kde)
            return inKDE("kcm_pulseaudio");
        return {};
    case SystemPermission::accessibility:
    case SystemPermission::postEvents:
        if (gnome)
            return {{"gnome-control-center", "universal-access"}};
        if (kde)
            return inKDE("kcm_access");
        return {};
    // Other permissions have no known panel and get an empty list.
    default: return {};
    }
}

} // namespace orvane
