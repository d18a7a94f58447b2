#include "platform/linux/XdgAutostart.h"

#include "core/common/OrvaneError.h"
#include "core/common/XdgPaths.h"
#include "core/diagnostics/Log.h"
#include "platform/AppRelaunch.h"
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
    std::filesystem::remove(entry(), error);
    if (error)
        throw OrvaneError::storage(entry().string() + ": " + error.message());
}

std::optional<std::vector<std::string>> XdgAutostart::settingsCommand(const std::string& currentDesktop)
{
    // XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
    const auto is = [&currentDesktop](const char* name) { return currentDesktop.find(name) != std::string::npos; };
    if (is("KDE"))
        return std::vector<std::string>{"systemsettings", "kcm_autostart"};
    if (is("XFCE"))
        return std::vector<std::string>{"xfce4-session-settings"};
    if (is("MATE"))
        return std::vector<std::string>{"mate-session-properties"};
    if (is("Cinnamon") || is("X-Cinnamon"))
        return std::vector<std::string>{"cinnamon-settings", "startup"};
    if (is("LXQt"))
        return std::vector<std::string>{"lxqt-config-session"};
    if (is("GNOME"))
        return std::vector<std::string>{"gnome-session-properties"};
    return std::nullopt;
}

bool XdgAutostart::openSystemSettings()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const auto command = settingsCommand(desktop ? desktop : "");
    if (!command)
        return false;
    try {
        PosixProcessLauncher().launchDetached(*command);
        return true;
    } catch (const std::exception& error) {
        Log::warn("Автозапуск: не открыть настройки: " + Log::describe(error));
        return false;
    }
}

} // namespace orvane
