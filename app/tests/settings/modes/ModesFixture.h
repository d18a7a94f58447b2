#pragma once

// A settings store in memory, the settings window's state and the page's
// view-model over them, with engine and provider answers the test sets.
// Every real change of the document is counted as one write.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/settings/modes/ModesPageModel.h"
#include "core/common/Scheduler.h"
#include "core/queries/SettingsQueries.h"
#include "core/services/EngineCatalog.h"

namespace orvane::modes::test {

class ModesFixture : public testing::Test {
protected:
    ModesFixture()
    {
        store.setOnChange([this](const AppSettings& old, const AppSettings&) {
            ++writes;
            history.push_back(old);
        });
        services.engineInfo = [](const std::string& id) { return EngineCatalog::info(id); };
        services.engineReady = [this](const std::string& id) { return ready.contains(id); };
        services.llmReadiness = [this](std::string_view id) {
            return keyed.contains(std::string(id)) ? LLMReadiness{true, "Готов"}
                                                   : LLMReadiness{false, "Нужен API-ключ"};
        };
        services.runningApps = [this] { return apps; };
    }

    ModesPageModel& page()
    {
        if (!page_)
            page_ = std::make_unique<ModesPageModel>(store, ui, services);
        return *page_;
    }
    // Drops the page's view-model (before what a derived fixture gave it goes).
    void closePage() { page_.reset(); }
    ModeCardModel& card(const Uuid& id)
    {
        auto& list = page().modeList();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.card(row)->id() == id)
                return *list.card(row);
        throw std::runtime_error("no card for " + id.string());
    }
    const AppSettings& settings() const { return store.settings(); }
    Mode stored(const Uuid& id) const { return *SettingsQueries::mode(store.settings(), id); }
    // Adds a user mode to the document and returns its id.
    Uuid addUserMode(std::string name = "Своё")
    {
        Mode mode(Uuid::random(), std::move(name), Mode::Kind::raw, "", false);
        store.update([&](AppSettings& s) { s.modes.list.push_back(mode); });
        writes = 0;
        history.clear();
        return mode.id;
    }
    int takeWrites()
    {
        const int n = writes;
        writes = 0;
        return n;
    }

    DefaultsStore defaults;
    ManualScheduler scheduler;
    SettingsStore store{defaults, scheduler};
    ui::SettingsUIState ui{defaults};
    ModesServices services;
    std::set<std::string> ready;
    std::set<std::string> keyed;
    std::vector<RunningApp> apps;
    int writes = 0;
    std::vector<AppSettings> history;

private:
    std::unique_ptr<ModesPageModel> page_;
};

} // namespace orvane::modes::test
