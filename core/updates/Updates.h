#pragma once

// The wrapper around the software-update framework for a tray application
// whose dictations must not be interrupted:
// - the framework starts only when the information dictionary names the feed
//   and the update-signing key; the defaults may replace the feed address;
// - an update found by a scheduled check while the application is busy waits
//   and is shown once the application becomes idle;
// - while the framework's dialogs are open the application holds one
//   activation hold, and gives it back when the update cycle ends.
// Main thread only.

#include "core/updates/UpdateFramework.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane {

class AppActivation;
class DefaultsStore;

class Updates final : public UpdaterDelegate {
public:
    // The defaults key whose string replaces the feed address.
    static constexpr std::string_view feedOverrideKey = "tarvikkit.updates.feedURL";

    // `info` is the application's information dictionary.
    Updates(UpdateFramework& framework, nlohmann::json info, DefaultsStore& defaults, AppActivation& windows);
    ~Updates() override;
    Updates(const Updates&) = delete;
    Updates& operator=(const Updates&) = delete;

    // The texts of the menu item and of the settings row, in the user's language.
    static std::string menuTitle();
    static std::string settingsTitle();
    static std::string settingsHint();

    // Whether the application is busy (a dictation runs); false until set.
    void setIsBusy(std::function<bool()> isBusy);
    bool isBusy() const;

    // Starts the framework once, when the information dictionary has both the
    // feed and the key entry; otherwise logs that this build does not update
    // itself and updates stay off.
    void start();
    bool isStarted() const { return controller_ != nullptr; }
    // Whether this build updates itself: there is an updater and it runs.
    // Without one, the update controls are neither shown nor found.
    static bool running(const Updates* updates) { return updates && updates->isStarted(); }
    bool canCheckForUpdates() const;

    // The user's check: brings the application to the front, then checks.
    // Without a running updater (this build does not update itself) it says
    // so through the handler instead.
    void checkForUpdates();
    void setOnUnavailable(std::function<void(const std::string&)> tell);
    static std::string unavailableText();

    // Shows an update that waited while the application was busy.
    void appBecameIdle();

    // The automatic-check setting: the updater's flag once started, else the
    // stored value (written where the framework reads it when it starts).
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool value);

    // The stored automatic-check setting without the framework: the defaults'
    // value, else the information dictionary's entry, else false.
    static bool persistedAutomaticChecks(const DefaultsStore& defaults, const nlohmann::json& info);

    // An update found while busy is waiting to be shown.
    bool isWaiting() const { return waiting_; }
    // This wrapper holds one activation hold.
    bool isHolding() const { return holding_; }

    // The framework's callbacks.
    std::optional<std::string> feedURLString() override;
    void didAbort(const UpdateError& error) override;
    bool supportsGentleScheduledUpdateReminders() override { return true; }
    bool shouldHandleShowingScheduledUpdate() override;
    void willHandleShowingUpdate(bool handleShowing, std::string_view displayVersion, bool userInitiated) override;
    void updateCycleWillEnd() override;

private:
    void takeHold();

    UpdateFramework& framework_;
    nlohmann::json info_;
    DefaultsStore& defaults_;
    AppActivation& windows_;
    std::function<bool()> isBusy_;
    std::function<void(const std::string&)> onUnavailable_;
    std::unique_ptr<UpdaterController> controller_;
    bool waiting_ = false;
    bool holding_ = false;
    // Lets an activation that completes after this wrapper is gone do nothing.
    std::shared_ptr<Updates*> self_;
};

} // namespace orvane
