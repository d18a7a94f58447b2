#pragma once

// The application's presence on the desktop, over the root model: the window
// manager that opens, raises and remembers its windows, and the status menu
// in the tray. The composition root builds it after the model and hands its
// hooks to the delegate, which attaches the windows once the developer tools
// declined the run and creates the status menu at the end of launch. Main
// thread only.

#include <memory>
#include <string>
#include <vector>

#include "app/launch/QtKeyMonitor.h"
#include "app/settings/pages/PageRegistry.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppMenuHost.h"
#include "app/uistate/OnboardingFlow.h"
#include "app/windows/WindowManager.h"

namespace orvane {

class Bundle;
class Updates;
class WhatsNewWindow;

namespace menu {
class StatusMenuController;
}

class DesktopShell {
public:
    // Everything given outlives the shell.
    DesktopShell(AppModel& app, kit::AppWindows& appWindows, DefaultsStore& defaults, WhatsNewWindow& whatsNew,
        const Bundle& bundle, Updates& updates);
    ~DesktopShell();
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    // The onboarding window's steps; the second asks for the permissions.
    static std::vector<ui::OnboardingStep> onboardingSteps();

    // Sets the delegate's window and tray hooks.
    void hookInto(AppDelegate::Hooks& hooks);

    // Where the application's windows are registered.
    windows::WindowManager& windows() { return windows_; }
    // Shows `entry` for `section` in the settings windows opened from now on
    // (a page that needs parts built after the shell).
    void addSettingsPage(ui::SettingsSection section, settings::PageEntry entry);
    // The settings window's pages.
    const settings::PageRegistry& settingsPages() const { return settingsPages_; }

private:
    void attachWindows();
    void showWindow(const std::string& id);
    void createStatusMenu();

    kit::AppWindows& appWindows_;
    WhatsNewWindow& whatsNew_;
    // The keys of a hotkey recording.
    QtKeyMonitor keyMonitor_;
    settings::PageRegistry settingsPages_;
    windows::WindowManager windows_;
    AppMenuHost menuHost_;
    std::unique_ptr<menu::StatusMenuController> statusMenu_;
};

} // namespace orvane
