#pragma once

// The application's one settings document for the whole process: loaded from
// the defaults store at creation, handed out as copies, changed whole or field
// by field, saved 0.3 s after the last change, and every real change reported
// to one handler with the old and the new document. UI thread only.
//
// Stored data that cannot be read is copied aside (under
// "orvane.settings.v1.unreadable") before the defaults take its place, so the
// next save never destroys the only copy of the user's settings.

#include <functional>
#include <optional>
#include <string_view>

#include "core/common/DefaultsStore.h"
#include "core/common/ObserverList.h"
#include "core/common/Scheduler.h"
#include "core/settings/AppSettings.h"

namespace orvane {

class SettingsStore {
public:
    using ChangeHandler = std::function<void(const AppSettings& old, const AppSettings& current)>;
    using Observer = ObserverList<>::Observer;
    using ObserverId = ObserverList<>::Id;

    static constexpr std::string_view key = "orvane.settings.v1";
    static constexpr std::string_view unreadableKey = "orvane.settings.v1.unreadable";
    static constexpr double saveDelaySeconds = 0.3;

    SettingsStore(DefaultsStore& defaults, Scheduler& ui);
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const AppSettings& settings() const { return settings_; }
    // Replaces the whole document; a document equal to the current one
    // changes nothing and tells nobody.
    void set(AppSettings next);
    // Changes fields in place. Observers always hear of it; a save and the
    // change handler follow only when the document really changed.
    void update(const std::function<void(AppSettings&)>& edit);
    // Writes the document now (nothing when ephemeral).
    void saveNow();
    // The defaults, keeping whether the onboarding was completed.
    void resetToDefaults();

    void setOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }
    bool isEphemeral() const { return ephemeral_; }
    // An ephemeral store (tool runs) never writes anything.
    void setEphemeral(bool ephemeral) { ephemeral_ = ephemeral; }

    // Views: told after every write to the document.
    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

private:
    void load();
    void changed(const AppSettings& old);
    void scheduleSave();

    DefaultsStore& defaults_;
    Scheduler& ui_;
    AppSettings settings_;
    ChangeHandler onChange_;
    std::optional<Scheduler::TimerId> saveTask_;
    bool ephemeral_ = false;
    ObserverList<> observers_;
};

} // namespace orvane
