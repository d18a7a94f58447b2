#include "app/launch/DesktopShell.h"

#include <QCoreApplication>
#include <QDialog>

#include "app/menu/StatusMenuController.h"
#include "app/settings/hotkey/HotkeyCapture.h"
#include "app/settings/window/SettingsWindowContent.h"
#include "core/changelog/Changelog.h"
#include "core/diagnostics/Log.h"
#include "core/updates/Updates.h"
#include "kit/changelog/WhatsNewWindow.h"

namespace orvane {

namespace {

AppMenuHost::Actions menuActions(WhatsNewWindow& whatsNew, const Bundle& bundle, Updates& updates)
{
    AppMenuHost::Actions actions;
    actions.showReleaseNotes = [&whatsNew, &bundle] { whatsNew.showHistory(Changelog::bundled(bundle)); };
    actions.checkForUpdates = [&updates] { updates.checkForUpdates(); };
    // The quit sequence runs as the event loop ends.
    actions.quit = [] { QCoreApplication::quit(); };
    return actions;
}

} // namespace

DesktopShell::DesktopShell(AppModel& app, kit::AppWindows& appWindows, DefaultsStore& defaults,
    WhatsNewWindow& whatsNew, const Bundle& bundle, Updates& updates)
    : appWindows_(appWindows)
    , whatsNew_(whatsNew)
    , windows_(appWindows, defaults)
    , menuHost_(app, menuActions(whatsNew, bundle, updates))
{
    windows_.registerWindow(windows::WindowTable::settings,
        windows::WindowTable::settingsWindow([&app] { return settings::makeSettingsWindowContent(app); }));
    settings::HotkeyCapture::shared().setMonitor(&keyMonitor_);
    // A recording begun in a window ends when that window closes.
    windows_.willClose = [](const std::string&, QWidget* window) {
        settings::HotkeyCapture& capture = settings::HotkeyCapture::shared();
        if (capture.isRunning() && capture.window() == window)
            capture.cancel();
    };
}

DesktopShell::~DesktopShell()
{
    settings::HotkeyCapture::shared().cancel();
    settings::HotkeyCapture::shared().setMonitor(nullptr);
    statusMenu_.reset();
    windows_.detach();
}

std::vector<ui::OnboardingStep> DesktopShell::onboardingSteps()
{
    return {
        {"Привет", "hand.wave.fill", "orange"},
        {"Разрешения", "lock.shield.fill", "green"},
        {"Модель", "cpu.fill", "blue"},
        {"Плашка", "capsule.fill", "purple"},
        {"Клавиша и тест", "keyboard.fill", "gray"},
    };
}

void DesktopShell::hookInto(AppDelegate::Hooks& hooks)
{
    hooks.attachWindows = [this] { attachWindows(); };
    hooks.showWindow = [this](const std::string& id) { showWindow(id); };
    hooks.createStatusMenu = [this] { createStatusMenu(); };
}

void DesktopShell::attachWindows()
{
    windows_.attach();
    whatsNew_.setPresent([this](QDialog* window) { appWindows_.show(window); });
}

void DesktopShell::showWindow(const std::string& id)
{
    if (!windows_.isRegistered(id)) {
        Log::info("Окно пока не построено: " + id);
        return;
    }
    windows_.show(id);
}

void DesktopShell::createStatusMenu()
{
    statusMenu_ = std::make_unique<menu::StatusMenuController>(menuHost_);
}

} // namespace orvane
