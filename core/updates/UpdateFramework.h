#pragma once

// The software-update framework as the update wrapper sees it: an updater that
// reads a signed feed, checks on its own schedule and shows its own dialogs.
// Linux distributions update applications through their packages, so the
// application has no framework of its own to offer yet; tests drive a fake.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The names of the framework's entries in the information dictionary and, for
// the automatic-check flag, in the defaults store too.
namespace UpdateEntries {
inline constexpr std::string_view feedURL = "OrvaneUpdateFeedURL";
inline constexpr std::string_view publicKey = "OrvaneUpdatePublicKey";
inline constexpr std::string_view automaticChecks = "OrvaneUpdateAutomaticChecks";
} // namespace UpdateEntries

// An error the framework stopped a check or an update with.
struct UpdateError {
    std::string domain;
    long long code = 0;

    friend bool operator==(const UpdateError&, const UpdateError&) = default;
};

// What the framework asks and tells its owner; called on the main thread.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    // The feed address to use instead of the information dictionary's, if any.
    virtual std::optional<std::string> feedURLString() = 0;
    // A check or an update stopped with an error.
    virtual void didAbort(const UpdateError& error) = 0;
    // Whether the owner takes care of updates found by scheduled checks
    // unobtrusively (the framework then asks before showing one).
    virtual bool supportsGentleScheduledUpdateReminders() = 0;
    // Whether an update found by a scheduled check may be shown now.
    virtual bool shouldHandleShowingScheduledUpdate() = 0;
    // The framework is about to show the update with this display version, or
    // not (when the previous question was answered no).
    virtual void willHandleShowingUpdate(bool handleShowing, std::string_view displayVersion, bool userInitiated) = 0;
    // The update cycle is about to end: its last dialog closes.
    virtual void updateCycleWillEnd() = 0;
};

// The running updater.
class UpdaterController {
public:
    virtual ~UpdaterController() = default;

    // Whether a check may begin now (none is running).
    virtual bool canCheckForUpdates() const = 0;
    // A user-initiated check that shows the framework's standard dialogs.
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
};

class UpdateFramework {
public:
    virtual ~UpdateFramework() = default;

    // Creates the controller with its updater started at once; the framework
    // then checks on its own schedule. The delegate outlives the controller.
    // Null when the framework cannot run.
    virtual std::unique_ptr<UpdaterController> startUpdater(UpdaterDelegate& delegate) = 0;
};

// The framework of a build that has none: it never starts an updater.
class UnavailableUpdateFramework final : public UpdateFramework {
public:
    std::unique_ptr<UpdaterController> startUpdater(UpdaterDelegate&) override { return nullptr; }
};

} // namespace orvane
