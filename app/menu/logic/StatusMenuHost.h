#pragma once

// What the status menu needs of the application: the state it shows when it
// opens and the actions its items take. The root model implements it; tests
// use a fake. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/dictation/DictationState.h"
#include "app/overlay/logic/OverlayModel.h"
#include "core/common/Uuid.h"
#include "core/history/HistoryRecord.h"
#include "core/settings/AppSettings.h"
#include "engines/manager/ModelManager.h"

namespace orvane::menu {

class StatusMenuHost {
public:
    virtual ~StatusMenuHost() = default;

    // State.
    // The settings store's current document.
    virtual AppSettings settings() const = 0;
    // Hands a changed document back to the settings store (its change path
    // schedules the save and tells the root model).
    virtual void setSettings(const AppSettings& settings) = 0;
    // The recent records, newest first (the newest few of the history, read
    // in place).
    virtual const std::vector<HistoryRecord>& recent() const = 0;
    // What keeps dictation from working, as a sentence; nothing when healthy.
    virtual std::optional<std::string> healthProblem() const = 0;
    virtual overlay::OverlayModel::Phase overlayPhase() const = 0;
    virtual DictationState dictationState() const = 0;
    virtual ModelManager::Status engineStatus(const std::string& engineID) const = 0;
    // The engine's display name; nothing for an id no catalog knows.
    virtual std::optional<std::string> engineName(const std::string& engineID) const = 0;

    // Actions.
    // Starts a dictation in the mode the rules choose, not by hotkey.
    virtual void startDictation() = 0;
    virtual void stopDictation() = 0;
    virtual void pasteLast() = 0;
    virtual void transcribeFile(const std::string& path) = 0;
    virtual void openPermissions() = 0;
    virtual void openDictionary() = 0;
    // The history window, scrolled to the record when one is given.
    virtual void openHistory(const std::optional<Uuid>& record) = 0;
    // Activates the application and opens the settings window as it was left.
    virtual void openSettings() = 0;
    virtual void showReleaseNotes() = 0;
    virtual void checkForUpdates() = 0;
    virtual void quit() = 0;

    // Calls `changed` whenever what the status icon shows may have changed:
    // the overlay's phase or anything the health problem reads. The id
    // removes the observer.
    virtual int observeStatus(std::function<void()> changed) = 0;
    virtual void removeStatusObserver(int id) = 0;
};

} // namespace orvane::menu
