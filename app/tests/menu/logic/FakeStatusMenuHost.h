/*
 * Stands in for the status-menu host in menu tests. Public fields hold the state the menu reads,
 * and each action the menu can trigger appends a short fixed string to calls, so a test checks
 * which actions ran, and in what order, by comparing one vector. setSettings both logs each
 * assigned document and replaces the current one, so later reads in the same test see the write.
 * Changing a field notifies nobody: a test that wants the icon refreshed sets the field and then
 * calls changed(), which runs each callback registered through observeStatus.
 */
#pragma once

// A status-menu host that shows chosen state and lists the actions taken.

#include <map>
#include <string>
#include <vector>

#include "app/menu/logic/StatusMenuHost.h"
#include "core/common/ObserverList.h"
#include "core/services/EngineCatalog.h"

namespace orvane::menu::test {

class FakeStatusMenuHost : public StatusMenuHost {
public:
    AppSettings document;
    std::vector<AppSettings> assigned;
    std::vector<HistoryRecord> records;
    std::optional<std::string> problem;
    overlay::OverlayModel::Phase phase = overlay::OverlayModel::Phase::hidden;
    DictationState state = DictationState::idle;
    std::map<std::string, ModelManager::Status> statuses; // ready when absent
    std::vector<std::string> calls;

    AppSettings settings() const override { return document; }
    // Appending before replacing keeps assigned as the full history of writes, so a test can count
    // them and inspect each document that was written.
    void setSettings(const AppSettings& settings) override
    {
        assigned.push_back(settings);
        document = settings;
    }
    const std::vector<HistoryRecord>& recent() const override { return records; }
    std::optional<std::string> healthProblem() const override { return problem; }
    overlay::OverlayModel::Phase overlayPhase() const override { return phase; }
    DictationState dictationState() const override { return state; }
    ModelManager::Status engineStatus(const std::string& id) const override
    {
        const auto found = statuses.find(id);
        return found == statuses.end() ? ModelManager::Status::ready() : found->second;
    }
    // Names come from the engine catalog; an id the catalog does not know yields nullopt.
    std::optional<std::string> engineName(const std::string& id) const override
    {
        if (const EngineInfo* row = EngineCatalog::info(id))
            return row->name;
        return std::nullopt;
    }

    void startDictation() override { calls.push_back("start"); }
    void stopDictation() override { calls.push_back("stop"); }
    void pasteLast() override { calls.push_back("pasteLast"); }
    void transcribeFile(const std::string& path) override { calls.push_back("transcribe " + path); }
    void fixHealthProblem() override { calls.push_back("fix health"); }
    void openDictionary() override { calls.push_back("dictionary"); }
    void openHistory(const std::optional<Uuid>& record) override
    {
        // A record id follows after a space, so a bare "history" means the whole history was asked
        // for, with no record.
        calls.push_back(record ? "history " + record->string() : "history");
    }
    void openSettings() override { calls.push_back("settings"); }
    void showReleaseNotes() override { calls.push_back("releaseNotes"); }
    void checkForUpdates() override { calls.push_back("updates"); }
    void quit() override { calls.push_back("quit"); }

    int observeStatus(std::function<void()> changed) override { return observers.add(std::move(changed)); }
    void removeStatusObserver(int id) override { observers.remove(id); }
    // Tells the observers that the icon's state may have changed.
    void changed() { observers.notify(); }

    ObserverList<> observers;
};

} // namespace orvane::menu::test
