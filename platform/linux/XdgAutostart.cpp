/*
 * Manages the autostart entry as a desktop file in folder_. registerItem writes it through a
 * temporary file, status reads it back line by line, and unregisterItem deletes it.
 * openSystemSettings takes the current desktop's commands from settingsCommands and launches the
 * first one that starts.
 */
#include "platform/linux/XdgAutostart.h"

#include "core/common/OrvaneError.h"
#include "core/common/XdgPaths.h"
#include "core/diagnostics/Log.h"
#include "platform/AppRelaunch.h"
#include "platform/LaunchCandidates.h"
#include "platform/linux/PosixProcessLauncher.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace orvane {

namespace {

// Quotes an Exec argument as the desktop-entry format asks.
std::string execQuoted(const std::string& argument)
{
    // Wraps the argument in double quotes and backslash-escapes the four characters special inside
    // them: a$b becomes "a\$b".
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace

XdgAutostart::XdgAutostart(std::string executable, std::filesystem::path folder)
    : executable_(std::move(executable))
    , folder_(std::move(folder))
{
}

XdgAutostart::XdgAutostart()
    : XdgAutostart(AppRelaunch::executablePath(), XdgPaths::configHome() / "autostart")
{
}

Autostart::Status XdgAutostart::status() const
{
    // A missing or unreadable entry reads as not registered. Only lines exactly equal to one of
    // the two disabling settings count, wherever they appear.
    std::ifstream in(entry());
    if (!in)
        return Status::notRegistered;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return Status::requiresApproval;
    }
    return Status::enabled;
}

void XdgAutostart::registerItem()
{
    if (executable_.empty())
        throw OrvaneError::storage("программа не найдена");
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    // Written to a sibling .tmp file and renamed over the entry, so a reader never sees half an
    // entry; an existing entry is replaced.
    const auto temporary = entry().string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=Orvane\n"
            << "Exec=" << execQuoted(executable_) << "\n"
            << "Icon=orvane\n"
            << "Terminal=false\n"
            << "X-GNOME-Autostart-enabled=true\n";
        if (!out)
            throw OrvaneError::storage(entry().string());
    }
    std::filesystem::rename(temporary, entry(), error);
    if (error)
        throw OrvaneError::storage(entry().string() + ": " + error.message());
}

void XdgAutostart::unregisterItem()
{
    std::error_code error;
    // Removing an entry that does not exist is not an error, so unregistering twice does not
    // throw.
    std::filesystem::remove(entry(), error);
    if (error)
        throw OrvaneError::storage(entry().string() + ": " + error.message());
}

std::vector<std::vector<std::string>> XdgAutostart::settingsCommands(const std::string& currentDesktop)
{
    // XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
    const auto is = [&currentDesktop](const char* name) { return currentDesktop.find(name) != std::string::npos; };
    if (is("KDE"))
        // Older Plasma 5 releases name the settings "systemsettings5".
        return {{"systemsettings", "kcm_autostart"}, {"systemsettings5", "kcm_autostart"}};
    if (is("XFCE"))
        return {{"xfce4-session-settings"}};
    if (is("MATE"))
        return {{"mate-session-properties"}};
    if (is("Cinnamon") || is("X-Cinnamon"))
        return {{"cinnamon-settings", "startup"}};
    if (is("LXQt"))
        return {{"lxqt-config-session"}};
    if (is("GNOME"))
        // A default GNOME leaves out its own dialog; Tweaks has the same list.
        return {{"gnome-session-properties"}, {"gnome-tweaks"}};
    return {};
}

bool XdgAutostart::openSystemSettings()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // An unset XDG_CURRENT_DESKTOP matches no desktop and yields false. A launch error is logged
    // and also yields false.
    const auto commands = settingsCommands(desktop ? desktop : "");
    if (commands.empty())
        return false;
    try {
        PosixProcessLauncher launcher;
        LaunchCandidates::launchFirst(launcher, commands);
        return true;
    } catch (const std::exception& error) {
        Log::warn("Автозапуск: не открыть настройки: " + Log::describe(error));
        return false;
    }
}

} // namespace orvane
