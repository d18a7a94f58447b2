#include "app/launch/OrvaneApplication.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdlib>

#include "app/dictation/EngineReportPolicy.h"
#include "app/history/window/HistoryWindow.h"
#include "app/launch/DesktopDictation.h"
#include "app/launch/DesktopShell.h"
#include "app/launch/WakeWatcher.h"
#include "app/overlay/QtOverlayDesktop.h"
#include "app/settings/window/SettingsWindowContent.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppModel.h"
#include "core/changelog/Changelog.h"
#include "core/changelog/WhatsNewTracker.h"
#include "core/common/XdgPaths.h"
#include "core/diagnostics/ErrorReporter.h"
#include "core/diagnostics/Log.h"
#include "core/updates/AppActivation.h"
#include "core/updates/UpdateFramework.h"
#include "core/updates/Updates.h"
#include "app/wiring/OverlayPresenter.h"
#include "engines/registry/EngineEnvironment.h"
#include "engines/registry/EngineRegistry.h"
#include "engines/whisper/WhisperContext.h"
#include "kit/changelog/BuildInfo.h"
#include "kit/changelog/ResourceBundle.h"
#include "kit/changelog/WhatsNewWindow.h"
#include "kit/common/QtMainThreadDispatcher.h"
#include "kit/common/QtScheduler.h"
#include "kit/consent/ConsentAlert.h"
#include "kit/toast/Toast.h"
#include "kit/windows/AppWindows.h"
#include "platform/hunspell/HunspellSpellChecker.h"
#include "platform/linux/PosixProcessLauncher.h"
#include "platform/linux/XdgInstalledApplications.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/permissions/LinuxPermissionProbe.h"
#include "platform/pulse/PulseAudioDevices.h"
#include "platform/pulse/PulseClipPlayer.h"
#include "platform/pulse/PulseConnection.h"
#include "platform/secret/LibsecretStore.h"
#include "platform/x11/X11HotkeyTap.h"
#include "platform/x11/X11RunningWindows.h"

namespace orvane {

namespace {

// How long quitting waits for the road's cancelled work.
constexpr double roadSettleSeconds = 5;

// The update checker's window activation, through the application's windows.
class WindowsActivation final : public AppActivation {
public:
    explicit WindowsActivation(kit::AppWindows& windows)
        : windows_(windows)
    {
    }
    void activate(std::function<void()> done) override { windows_.activate(nullptr, std::move(done)); }
    void hold() override { windows_.hold(); }
    void release() override { windows_.release(); }
    void returnToMenuBarIfIdle() override { windows_.returnToMenuBarIfIdle(); }

private:
    kit::AppWindows& windows_;
};

std::string versionOf(const nlohmann::json& info)
{
    const auto found = info.find("CFBundleShortVersionString");
    return found != info.end() && found->is_string() ? found->get<std::string>() : "0.0.0";
}

} // namespace

struct OrvaneApplication::Parts {
    kit::QtScheduler main;
    kit::QtMainThreadDispatcher mainThread;
    DefaultsStore defaults{XdgPaths::defaultsFile()};
    PosixProcessLauncher launcher;
    // Where no settings panel is known, a notice says what to do.
    LinuxPermissionProbe probe{launcher, [](SystemPermission permission) {
        const SystemPermissions::Help help = SystemPermissions::help(permission);
        kit::Toast::show(help.title, help.detail, "hand.raised");
    }};
    // Shared by the hotkey tap and the key sender: our own posted keys never trigger a hotkey.
    std::shared_ptr<OwnKeyLedger> ownKeys = std::make_shared<OwnKeyLedger>();
    X11HotkeyTap tap{ownKeys};
    std::shared_ptr<pulse::PulseConnection> pulse = std::make_shared<pulse::PulseConnection>();
    pulse::PulseAudioDevices devices{pulse};
    XdgAutostart autostart;
    LibsecretStore secrets;
    KeychainStore keys{secrets};
    // Decides at chunk seams whether a capital stays. Its Russian dictionary
    // (some 17 MB once loaded) loads at the first seam to decide, on the
    // engine's thread that joins the chunks (tens of milliseconds, once), so
    // that a process that never joins chunks never holds it.
    std::shared_ptr<HunspellSpellChecker> spelling = std::make_shared<HunspellSpellChecker>();
    overlay::QtOverlayDesktop overlayDesktop;
    kit::AppWindows windows{main};
    WindowsActivation activation{windows};
    UnavailableUpdateFramework updateFramework;
    nlohmann::json info = buildInfo();
    Updates updates{updateFramework, info, defaults, activation};
    ResourceBundle bundle{info};
    WhatsNewWindow whatsNew{info};
    WakeWatcher wake;
    X11RunningWindows runningWindows;
    XdgInstalledApplications installedApplications;
    DesktopDictation dictation{pulse, devices, defaults, main, ownKeys};
    // Where the history window plays recordings.
    pulse::PulseClipPlayer clips{pulse};
    std::unique_ptr<AppModel> model;
    // Outlives the windows, which the shell closes first.
    std::unique_ptr<history::HistoryWindow> history;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<DesktopShell> shell;
    // The hotkey tap's X connection, read on the main thread.
    QSocketNotifier* tapNotifier = nullptr;
    bool roadSettled = true;
};

OrvaneApplication::OrvaneApplication()
    : parts_(std::make_unique<Parts>())
{
    Parts& p = *parts_;
    ErrorReporter::setMainThread(p.mainThread);
    // Notices go away by themselves after their time.
    kit::Toast::setScheduler(p.main);
    // Every dictation start reads the microphone's state: the sound server
    // is asked off the main thread, and what it says later reaches the rows.
    p.probe.checkMicrophoneInBackground(p.main, [&p] {
        if (p.model)
            p.model->permissions().refresh();
    });
    // The tap connects when the hotkeys start and again after its connection
    // was lost; it says when its descriptor changes.
    p.tap.onDescriptorChange([this](int descriptor) { watchTap(descriptor); });
    // Focus reads never see what the hotkey's grab does to the focused application.
    p.dictation.setKeyboardHold(p.tap);
    // whisper.cpp's own lines belong in the log file, not on standard error.
    whisper::WhisperContext::routeLogToCoreLog();

    AppEnvironment environment(p.defaults, p.main, p.mainThread, ThreadWork::shared(), p.probe, p.tap, p.devices,
        p.autostart, p.keys, p.overlayDesktop);
    environment.supportDirectory = XdgPaths::supportFolder();
    environment.version = versionOf(p.info);
    environment.onboardingSteps = DesktopShell::onboardingSteps();
    environment.updates = &p.updates;
    environment.runningWindows = &p.runningWindows;
    environment.installedApplications = &p.installedApplications;
    environment.engineBackends = [&p] {
        EngineEnvironment engines;
        engines.supportFolder = XdgPaths::supportFolder();
        engines.keys = &p.keys;
        engines.spelling = p.spelling.get();
        return EngineRegistry::makeBackends(EngineRegistry::dependencies(engines));
    };
    environment.overlayPresenter
        = [](overlay::OverlayController& controller) { return std::make_unique<OverlayPresenter>(controller); };
    environment.dictationDeps = [&p](AppModel&) { return p.dictation.deps(); };
    AppDesktopHooks& hooks = environment.hooks;
    hooks.repairAudioAfterCrash = [&p] { p.dictation.repairAfterCrash(); };
    hooks.setEnhancedChromiumAccessibility = [&p](bool on) { p.dictation.setEnhancedChromiumAccessibility(on); };
    hooks.setReportsEnabled = [](bool on) { ErrorReporter::setEnabled(on); };
    hooks.askReportsConsentOnce = [&p](bool finished, bool asked, double delay, std::function<void(bool)> save) {
        return kit::ConsentAlert::askOnceIfNeeded(
            finished, asked, ErrorReporter::isConfigured(), delay, p.main, p.windows, std::move(save));
    };
    hooks.showWhatsNewIfUpdated = [&p] {
        WhatsNewTracker tracker(p.defaults, std::string(WhatsNewTracker::applicationKey));
        p.whatsNew.showIfUpdated(Changelog::bundled(p.bundle), tracker);
    };
    hooks.showReleaseNotes = [&p] { p.whatsNew.showHistory(Changelog::bundled(p.bundle)); };
    hooks.observeWake = [&p](std::function<void()> handler) { p.wake.setHandler(std::move(handler)); };
    p.model = std::make_unique<AppModel>(std::move(environment));
    // Back from the desktop's settings: the permissions are read again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            parts_->model->permissions().applicationBecameActive();
    });
    p.dictation.connectRoad(p.model->controller(), p.model->models(), p.mainThread, p.keys);

    AppDelegate::Hooks delegateHooks;
    delegateHooks.installReportProviders = [this] {
        AppModel* model = parts_->model.get();
        ErrorReporter::shared().setAppState([model] { return model->reportState(); });
        ErrorReporter::shared().setExtraContexts([] {
            return std::map<std::string, std::map<std::string, std::string>>{
                {ErrorReporter::modelFilesContext, ErrorReporter::modelFiles()}};
        });
    };
    p.shell = std::make_unique<DesktopShell>(*p.model, p.windows, p.defaults, p.whatsNew, p.bundle, p.updates);
    p.history = std::make_unique<history::HistoryWindow>(*p.model, p.clips, p.main);
    p.shell->windows().registerWindow(windows::WindowTable::history,
        windows::WindowTable::historyWindow([&p] { return p.history->makeContent(); }));
    p.shell->addSettingsPage(ui::SettingsSection::history, p.history->settingsPage());
    p.shell->hookInto(delegateHooks);
    delegateHooks.flushReports = [](double seconds) { ErrorReporter::flush(seconds); };
    p.delegate = std::make_unique<AppDelegate>(*p.model, std::move(delegateHooks));
}

OrvaneApplication::~OrvaneApplication()
{
    terminate();
    if (!parts_->roadSettled) {
        // Work that did not end would outlive what it works on; the quit
        // sequence has already restored the sound and saved the settings.
        Log::warn("Обработка не завершилась при выходе — приложение закрыто без ожидания");
        Log::flush();
        std::_Exit(0);
    }
    parts_->tap.onDescriptorChange({});
    kit::Toast::reset();
    delete parts_->tapNotifier;
    parts_->tapNotifier = nullptr;
}

void OrvaneApplication::watchTap(int descriptor)
{
    Parts& p = *parts_;
    if (p.tapNotifier) {
        // May be the notifier whose signal is being handled now.
        p.tapNotifier->setEnabled(false);
        p.tapNotifier->deleteLater();
        p.tapNotifier = nullptr;
    }
    if (descriptor < 0)
        return;
    p.tapNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    QObject::connect(p.tapNotifier, &QSocketNotifier::activated, this, [this] { parts_->tap.dispatchPending(); });
    // Events Xlib already read while connecting never make the descriptor
    // readable; they are handled once the connection is in place.
    QMetaObject::invokeMethod(
        this, [this] { parts_->tap.dispatchPending(); }, Qt::QueuedConnection);
}

AppModel& OrvaneApplication::model()
{
    return *parts_->model;
}

std::unique_ptr<QWidget> OrvaneApplication::makeSettingsContent()
{
    return settings::makeSettingsWindowContent(*parts_->model, parts_->shell->settingsPages());
}

void OrvaneApplication::launch(const LaunchRequest& request, bool reportsOn)
{
    Parts& p = *parts_;
    ErrorReporter::configure(ErrorReporter::buildEndpoint());
    if (reportsOn)
        ErrorReporter::setEnabled(true);
    if (!p.delegate->didFinishLaunching())
        return;
    if (request.kind != LaunchRequest::Kind::reopen)
        p.delegate->handle(request);
}

void OrvaneApplication::handle(const LaunchRequest& request)
{
    parts_->delegate->handle(request);
}

void OrvaneApplication::terminate()
{
    Parts& p = *parts_;
    p.delegate->willTerminate();
    // The road's cancelled work may still wait for an answer of the main
    // thread (the model manager lives there): it ends before the objects it
    // works on go.
    p.roadSettled = p.dictation.settle(roadSettleSeconds);
}

} // namespace orvane
