#pragma once

// What the application's composition root hands the root model: the
// platform's services, the places where work runs, and the few desktop
// actions that need the user interface. Tests hand fakes; every hook may be
// left empty, which makes it do nothing.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dictation/DictationDeps.h"
#include "app/dictation/OverlayPresenting.h"
#include "app/uistate/OnboardingFlow.h"
#include "core/common/DefaultsStore.h"
#include "core/common/MainThreadDispatcher.h"
#include "core/common/Scheduler.h"
#include "engines/manager/BackgroundWork.h"
#include "engines/common/EngineBackend.h"
#include "engines/services/KeychainStore.h"
#include "platform/AudioDevices.h"
#include "platform/Autostart.h"
#include "platform/DesktopApplications.h"
#include "platform/HotkeyTap.h"
#include "platform/PermissionProbe.h"

namespace orvane {

namespace overlay {
class OverlayController;
class OverlayDesktop;
} // namespace overlay

class AppModel;
class Updates;

// Desktop actions the root model asks for; each may be empty.
struct AppDesktopHooks {
    // Brings the application to the front, ignoring other applications.
    std::function<void()> activateApplication;
    // Puts back input gain, lowered and muted output left by a crash, in that order.
    std::function<void()> repairAudioAfterCrash;
    // Whether a capture also wakes the enhanced tree of Chromium-family browsers.
    std::function<void(bool)> setEnhancedChromiumAccessibility;
    // Switches error reports on or off.
    std::function<void(bool)> setReportsEnabled;
    // Schedules the one-time question about error reports after `delaySeconds`
    // when it is due; `save` gets the answer. Whether it was scheduled.
    std::function<bool(bool onboardingFinished, bool alreadyAsked, double delaySeconds, std::function<void(bool)> save)>
        askReportsConsentOnce;
    // Shows the release notes of the versions not seen yet, if any.
    std::function<void()> showWhatsNewIfUpdated;
    // Calls the handler after every wake from sleep.
    std::function<void(std::function<void()>)> observeWake;
};

struct AppEnvironment {
    AppEnvironment(DefaultsStore& defaults, Scheduler& main, MainThreadDispatcher& mainThread, BackgroundWork& work,
        PermissionProbe& permissionProbe, HotkeyTap& hotkeyTap, AudioDevices& audioDevices, Autostart& autostart,
        KeychainStore& keys, overlay::OverlayDesktop& overlayDesktop)
        : defaults(defaults)
        , main(main)
        , mainThread(mainThread)
        , work(work)
        , permissionProbe(permissionProbe)
        , hotkeyTap(hotkeyTap)
        , audioDevices(audioDevices)
        , autostart(autostart)
        , keys(keys)
        , overlayDesktop(overlayDesktop)
    {
    }

    DefaultsStore& defaults;
    // The main thread's scheduler; every timer of the model runs on it.
    Scheduler& main;
    MainThreadDispatcher& mainThread;
    // Where the model manager's blocking work runs.
    BackgroundWork& work;
    PermissionProbe& permissionProbe;
    HotkeyTap& hotkeyTap;
    AudioDevices& audioDevices;
    Autostart& autostart;
    KeychainStore& keys;
    overlay::OverlayDesktop& overlayDesktop;
    // The support folder ("$XDG_DATA_HOME/Orvane").
    std::filesystem::path supportDirectory;
    // The running version ("0.0.0" when unknown).
    std::string version = "0.0.0";
    // The onboarding window's steps, over which its flow runs (the second is
    // the permissions step).
    std::vector<ui::OnboardingStep> onboardingSteps;

    // The engines' back-ends, in catalog order.
    std::function<std::vector<std::shared_ptr<EngineBackend>>()> engineBackends;
    // How the dictation controller drives the pill; empty: the overlay controller itself.
    std::function<std::unique_ptr<OverlayPresenting>(overlay::OverlayController&)> overlayPresenter;
    // The controller's services, built once the model's own objects exist.
    std::function<DictationDeps(AppModel&)> dictationDeps;
    // Runs history work one piece at a time away from the main thread;
    // empty: a serial queue of the model's own.
    std::function<void(std::function<void()>)> historyExecutor;
    // The update checker, when there is one.
    Updates* updates = nullptr;
    // The session's windows and the installed applications (the settings'
    // application lists); none in tools and tests that do not set them.
    RunningWindows* runningWindows = nullptr;
    InstalledApplications* installedApplications = nullptr;
    AppDesktopHooks hooks;
};

} // namespace orvane
