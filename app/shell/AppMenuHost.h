#pragma once

// The status menu's view of the root model: the state the menu shows when it
// opens, the actions its items take, and one signal for the tray icon that
// fires when the pill's phase, the settings, the hotkey's state, the
// permissions or the engines' states change (never for the level meter or
// the pill's other fields). Main thread only; the model outlives it.

#include <functional>

#include "app/menu/logic/StatusMenuHost.h"
#include "app/shell/AppModel.h"
#include "core/common/ObserverList.h"

namespace orvane {

class AppMenuHost final : public menu::StatusMenuHost {
public:
    // What the root model cannot do by itself; each may be empty.
    struct Actions {
        std::function<void()> showReleaseNotes;
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
    };

    AppMenuHost(AppModel& app, Actions actions);
    ~AppMenuHost() override;
    AppMenuHost(const AppMenuHost&) = delete;
    AppMenuHost& operator=(const AppMenuHost&) = delete;

    AppSettings settings() const override;
    void setSettings(const AppSettings& settings) override;
    const std::vector<HistoryRecord>& recent() const override;
    std::optional<std::string> healthProblem() const override;
    overlay::OverlayModel::Phase overlayPhase() const override;
    DictationState dictationState() const override;
    ModelManager::Status engineStatus(const std::string& engineID) const override;
    std::optional<std::string> engineName(const std::string& engineID) const override;

    void startDictation() override;
    void stopDictation() override;
    void pasteLast() override;
    void transcribeFile(const std::string& path) override;
    void fixHealthProblem() override;
    void openDictionary() override;
    void openHistory(const std::optional<Uuid>& record) override;
    void openSettings() override;
    void showReleaseNotes() override;
    void checkForUpdates() override;
    void quit() override;

    int observeStatus(std::function<void()> changed) override;
    void removeStatusObserver(int id) override;

private:
    AppModel& app_;
    Actions actions_;
    ObserverList<> statusObservers_;
    overlay::OverlayModel::ObserverId overlayObserver_ = 0;
    SettingsStore::ObserverId settingsObserver_ = 0;
    AppModel::ObserverId appObserver_ = 0;
    ModelManager::ObserverId modelsObserver_ = 0;
};

} // namespace orvane
