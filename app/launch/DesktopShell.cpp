/*
 * Builds the shell's window manager, its built-in settings pages and the tray menu host, and
 * registers the settings and onboarding windows. It connects the shared hotkey capture to this
 * object's key monitor. `hookInto` gives the delegate lambdas for attaching the windows, showing
 * one by id, creating the status menu and saving window frames. The destructor undoes the capture
 * hookup, then drops the status menu before detaching the windows.
 */
#include "app/launch/DesktopShell.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>

#include "app/menu/StatusMenuController.h"
#include "app/onboarding/OnboardingContent.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/settings/hotkey/HotkeyCapture.h"
#include "app/settings/window/SettingsWindowContent.h"
#include "core/changelog/Changelog.h"
#include "core/diagnostics/Log.h"
#include "core/updates/Updates.h"
#include "kit/changelog/WhatsNewWindow.h"

namespace orvane {

namespace {

// Besides building the actions, this installs the updater's unavailable-notice handler as a side
// effect.
AppMenuHost::Actions menuActions(WhatsNewWindow& whatsNew, const Bundle& bundle, Updates& updates)
{
    AppMenuHost::Actions actions;
    actions.showReleaseNotes = [&whatsNew, &bundle] { whatsNew.showHistory(Changelog::bundled(bundle)); };
    actions.checkForUpdates = [&updates] { updates.checkForUpdates(); };
    // A build without an updater says so when the user asks.
    updates.setOnUnavailable([](const std::string& text) {
        // The box has no parent; `WA_DeleteOnClose` frees it when the user closes it, and the
        // raise and activate calls bring it to the front.
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Orvane"), QString::fromStdString(text));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("updatesUnavailable"));
        box->show();
        box->raise();
        box->activateWindow();
    });
    // The quit sequence runs as the event loop ends.
    actions.quit = [] { QCoreApplication::quit(); };
    return actions;
}

} // namespace

DesktopShell::DesktopShell(AppModel& app, kit::AppWindows& appWindows, DefaultsStore& defaults,
    WhatsNewWindow& whatsNew, const Bundle& bundle, Updates& updates)
    : appWindows_(appWindows)
    , whatsNew_(whatsNew)
    , settingsPages_(settings::builtInPages())
    , windows_(appWindows, defaults)
    , menuHost_(app, menuActions(whatsNew, bundle, updates))
{
    // The content is built again on each open from `settingsPages_`, so pages added later through
    // `addSettingsPage` appear in windows opened after that.
    windows_.registerWindow(windows::WindowTable::settings, windows::WindowTable::settingsWindow([this, &app] {
        return settings::makeSettingsWindowContent(app, settingsPages_);
    }));
    // The monitor is a member, so the destructor clears the pointer again.
    settings::HotkeyCapture::shared().setMonitor(&keyMonitor_);
    // A recording begun in a window ends when that window closes.
    windows_.willClose = [](const std::string&, QWidget* window) {
        settings::HotkeyCapture& capture = settings::HotkeyCapture::shared();
        // Only a recording that belongs to the closing window is cancelled; closing any other
        // window leaves it running.
        if (capture.isRunning() && capture.window() == window)
            capture.cancel();
    };
    windows_.registerWindow(windows::WindowTable::onboarding, windows::WindowTable::onboardingWindow([this, &app] {
        // The onboarding content gets a callback that closes its own window by id.
        return OnboardingWindow::makeContent(app, [this] { windows_.close(windows::WindowTable::onboarding); });
    }));
}

void DesktopShell::addSettingsPage(ui::SettingsSection section, settings::PageEntry entry)
{
    settingsPages_.add(section, std::move(entry));
}

DesktopShell::~DesktopShell()
{
    // A recording still running is cancelled before its monitor is cleared.
    settings::HotkeyCapture::shared().cancel();
    settings::HotkeyCapture::shared().setMonitor(nullptr);
    statusMenu_.reset();
    windows_.detach();
}

std::vector<ui::OnboardingStep> DesktopShell::onboardingSteps()
{
    return OnboardingContent::steps();
}

void DesktopShell::hookInto(AppDelegate::Hooks& hooks)
{
    hooks.attachWindows = [this] { attachWindows(); };
    hooks.showWindow = [this](const std::string& id) { showWindow(id); };
    hooks.createStatusMenu = [this] { createStatusMenu(); };
    // Quitting from the tray, a session's end or SIGTERM leave the windows
    // open: their frames are kept first.
    hooks.saveWindows = [this] { windows_.saveFrames(); };
}

void DesktopShell::attachWindows()
{
    windows_.attach();
    // From here on the what's-new window is presented through the application's windows.
    whatsNew_.setPresent([this](QDialog* window) { appWindows_.show(window); });
}

void DesktopShell::showWindow(const std::string& id)
{
    // An id with no registered window is logged and otherwise ignored.
    if (!windows_.isRegistered(id)) {
        Log::info("Окно пока не построено: " + id);
        return;
    }
    windows_.show(id);
}

void DesktopShell::createStatusMenu()
{
    // A second call replaces the previous status menu controller.
    statusMenu_ = std::make_unique<menu::StatusMenuController>(menuHost_);
}

} // namespace orvane
