/*
 * Builds a test harness that constructs the application's root model over fake platform services.
 * ShellTest owns every fake as a member, and build() wires references to them into an
 * AppEnvironment and creates the model. Tests adjust permissions, engine availability and stored
 * settings before calling build(), then call settle() to drain work posted to the manual
 * main-thread scheduler. Desktop hooks and window openings are recorded as strings in calls. The
 * consent save callback and the wake handler are kept, so a test can invoke them later.
 */
#pragma once

// A root model over fakes of every platform service, in virtual time, with
// the history work run inline and the desktop hooks recorded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/AppModel.h"
#include "app/tests/dictation/DictationFakes.h"
#include "app/tests/dictation/LogCapture.h"
#include "core/services/EngineCatalog.h"
#include "core/tests/support/TempFolder.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeDesktopApplications.h"
#include "platform/fake/FakeHotkeyTap.h"
#include "platform/fake/FakePermissionProbe.h"
#include "platform/fake/MemorySecretStore.h"

namespace orvane::test {

using overlay::Point;
using overlay::Rect;
using overlay::Size;

// An engine back-end whose availability the test sets; counts the engines made.
class StubBackend final : public EngineBackend {
public:
    // Each engine's availability is fixed when the stub is constructed; to change it,
    // setAvailability replaces the stub.
    StubBackend(EngineInfo info, EngineAvailability availability)
        : info_(std::move(info))
        , availability_(std::move(availability))
    {
    }
    const EngineInfo& info() const override { return info_; }
    EngineAvailability availability() override { return availability_; }
    void download(const AppSettings&, ProgressHandler, std::stop_token) override { }
    void deleteModel() override { }
    // Counts the requests but returns no engine, so code that needs a real engine gets null.
    std::shared_ptr<TranscriptionEngine> makeEngine(const AppSettings&) override
    {
        ++made;
        return nullptr;
    }
    // Counts the refreshes so tests can see when availability was checked again.
    void refresh(const AppSettings&, std::stop_token) override { ++refreshes; }
    void invalidate() override { }

    int made = 0;
    int refreshes = 0;

private:
    EngineInfo info_;
    EngineAvailability availability_;
};

// A panel that only remembers its frame, alpha and visibility. Its fitting size is always 240 by
// 40, it always reports itself exposed and on the active workspace, and fadeIn jumps straight to
// full alpha.
class QuietPanel final : public overlay::OverlayPanel {
public:
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& f) override { frame_ = f; }
    Size fittingSize() const override { return {240, 40}; }
    void layoutIfNeeded() override { }
    void setSizeChangeHandler(std::function<void()>) override { }
    double alpha() const override { return alpha_; }
    void setAlpha(double a) override { alpha_ = a; }
    void fadeIn(double) override { alpha_ = 1; }
    void orderFront() override { visible_ = true; }
    void orderOut() override { visible_ = false; }
    bool isVisible() const override { return visible_; }
    bool isOnActiveWorkspace() const override { return true; }
    bool isExposed() const override { return true; }
    bool isOnScreen() const override { return visible_; }
    unsigned long windowNumber() const override { return 1; }
    int level() const override { return 0; }
    bool ignoresMouse() const override { return true; }
    void setIgnoresMouse(bool) override { }

private:
    Rect frame_{0, 0, 240, 40};
    double alpha_ = 0;
    bool visible_ = false;
};

class QuietDesktop final : public overlay::OverlayDesktop {
public:
    // One screen, whose two rectangles differ only in height (800 and 780).
    std::vector<Screen> screens() const override { return {{{0, 0, 1280, 800}, {0, 0, 1280, 780}}}; }
    std::optional<Rect> frontmostWindowScreen() const override { return std::nullopt; }
    Point mouseLocation() const override { return {100, 100}; }
    std::unique_ptr<overlay::OverlayPanel> makePanel(overlay::OverlayModel&) override
    {
        return std::make_unique<QuietPanel>();
    }
    // No mouse monitor is ever installed, so mouse-driven behaviour never fires.
    std::optional<MonitorId> addMouseMonitor(MonitorScope, std::function<void()>) override { return std::nullopt; }
    void removeMouseMonitor(MonitorId) override { }
    void observeActiveWorkspace(std::function<void()>) override { }
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest()
    {
        // Both permissions start granted, so a test that needs a denial sets it before build().
        probe.states[SystemPermission::microphone] = PermissionStatus::granted;
        probe.states[SystemPermission::accessibility] = PermissionStatus::granted;
        // Every engine in the catalog starts out not downloaded.
        for (const auto& info : EngineCatalog::all())
            backends[info.id] = std::make_shared<StubBackend>(info, EngineAvailability::notDownloaded());
    }

    void setAvailability(std::string_view id, EngineAvailability availability)
    {
        // A new stub replaces the old one, so its made and refreshes counts start again at zero.
        // engineBackends looks the stubs up on each call, so a replacement made after build() is
        // seen by later calls.
        backends[std::string(id)] = std::make_shared<StubBackend>(*EngineCatalog::info(id), std::move(availability));
    }

    // The stored settings the model will load.
    void storeSettings(const AppSettings& settings) { defaults.set(SettingsStore::key, settings.toJson()); }

    AppModel& build()
    {
        // The environment holds references to the fixture's members. model is declared last, so it
        // is destroyed before the fakes it uses.
        AppEnvironment environment(defaults, main, mainThread, work, probe, tap, devices, autostart, keys, desktop);
        environment.supportDirectory = folder.path();
        environment.version = "1.2.3";
        environment.runningWindows = &runningWindows;
        environment.installedApplications = &installedApplications;
        environment.onboardingSteps = onboardingSteps;
        environment.engineBackends = [this] {
            std::vector<std::shared_ptr<EngineBackend>> list;
            for (const auto& info : EngineCatalog::all())
                list.push_back(backends.at(info.id));
            return list;
        };
        environment.dictationDeps = [this](AppModel&) {
            DictationDeps deps;
            deps.recorder = recorder;
            deps.effects = effects;
            deps.focus = [] { return FocusContext{}; };
            deps.focusNow = [] { return FocusContext{}; };
            deps.playSound = [](std::string_view, float) {};
            deps.audioQueue = std::make_shared<InlineAudioQueue>();
            return deps;
        };
        // History work runs immediately on the calling thread, so its effects are visible as soon
        // as the call returns.
        environment.historyExecutor = [](std::function<void()> work) { work(); };
        environment.updates = updates;
        environment.hooks.activateApplication = [this] { calls.push_back("activate"); };
        environment.hooks.repairAudioAfterCrash
            = [this] { calls.push_back(std::string("repair") + (tap.exists() ? " after tap" : "")); };
        environment.hooks.setEnhancedChromiumAccessibility
            = [this](bool on) { calls.push_back(std::string("chromium ") + (on ? "on" : "off")); };
        environment.hooks.setReportsEnabled
            = [this](bool on) { calls.push_back(std::string("reports ") + (on ? "on" : "off")); };
        environment.hooks.askReportsConsentOnce
            = [this](bool finished, bool asked, double delay, std::function<void(bool)> save) {
                  // The delay is printed with std::to_string and cut to three characters, so 2.5
                  // is recorded as "2.5". The hook reports that it asked only when onboarding is
                  // finished, consent was not yet asked, and consentConfigured is set.
                  calls.push_back("consent? delay " + std::to_string(delay).substr(0, 3));
                  consentSave = std::move(save);
                  return finished && !asked && consentConfigured;
              };
        environment.hooks.showWhatsNewIfUpdated = [this] { calls.push_back("whatsNew"); };
        environment.hooks.observeWake = [this](std::function<void()> handler) { wake = std::move(handler); };
        model = std::make_unique<AppModel>(std::move(environment));
        // Set after the model is constructed, so only windows opened after build() are recorded.
        model->openWindowHandler = [this](const std::string& id) { calls.push_back("open " + id); };
        return *model;
    }

    // Runs what is due now on the main thread (and what that posts).
    void settle()
    {
        // runPending returns how many tasks ran. The loop repeats until a pass runs none, so tasks
        // posted by tasks also run.
        while (main.runPending() > 0)
            ;
    }

    std::vector<std::string> callsMatching(const std::string& prefix) const
    {
        std::vector<std::string> out;
        // Keeps the recorded order, so tests can compare sequences.
        for (const auto& call : calls)
            if (call.starts_with(prefix))
                out.push_back(call);
        return out;
    }

    TempFolder folder;
    LogCapture log;
    DefaultsStore defaults;
    ManualScheduler main;
    ManualMainThreadDispatcher mainThread;
    ManualWork work;
    FakePermissionProbe probe;
    FakeHotkeyTap tap;
    fake::FakeAudioDevices devices;
    FakeAutostart autostart;
    MemorySecretStore secrets;
    // secrets is declared before keys, so it is constructed first and outlives the store that
    // wraps it.
    KeychainStore keys{secrets};
    QuietDesktop desktop;
    fake::FakeRunningWindows runningWindows;
    fake::FakeInstalledApplications installedApplications;
    std::map<std::string, std::shared_ptr<StubBackend>> backends;
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::shared_ptr<FakeEffects> effects = std::make_shared<FakeEffects>();
    std::vector<std::string> calls;
    std::function<void(bool)> consentSave;
    std::function<void()> wake;
    bool consentConfigured = true;
    // The update checker the model is built with; none by default.
    Updates* updates = nullptr;
    // Copied into the environment by build(), so changes made after build() have no effect.
    std::vector<ui::OnboardingStep> onboardingSteps{{"Привет", "hand.wave.fill", "orange"},
        {"Разрешения", "lock.shield.fill", "green"}, {"Модель", "cpu.fill", "blue"}};
    std::unique_ptr<AppModel> model;
};

} // namespace orvane::test
