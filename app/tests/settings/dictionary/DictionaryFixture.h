/*
 * Gives dictionary tests a real SettingsStore backed by in-memory defaults and a manually driven
 * scheduler, plus the settings window's UI state on the same defaults. Each change the store
 * reports bumps writes. addEntry and addGroup build data through store.update and then zero that
 * count, so a test counts only the writes caused by the code it calls.
 */
#pragma once

// A settings store in memory and the settings window's state, with helpers
// to fill the dictionary and read it back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/uistate/SettingsUIState.h"
#include "core/common/DefaultsStore.h"
#include "core/common/Scheduler.h"
#include "core/settings/SettingsStore.h"

namespace orvane::settings::test {

class DictionaryFixture : public ::testing::Test {
protected:
    DictionaryFixture()
        : store(defaults, scheduler)
        , ui(defaults)
    {
        // Counts each reported change; the two settings passed in are not inspected.
        store.setOnChange([this](const AppSettings&, const AppSettings&) { ++writes; });
    }

    const UserDictionary& dictionary() const { return store.settings().text.dictionary; }

    Uuid addEntry(
        std::vector<std::string> forms, std::optional<std::string> replacement = {}, std::optional<Uuid> groupID = {})
    {
        // A fresh random id for each entry lets a test find it again with formsOf or exists.
        const auto id = Uuid::random();
        store.update([&](AppSettings& s) {
            s.text.dictionary.entries.push_back(DictionaryEntry{.id = id,
                .forms = std::move(forms),
                .replacement = replacement,
                .caseSensitive = false,
                .groupID = groupID});
        });
        writes = 0;
        return id;
    }

    Uuid addGroup(std::string name)
    {
        const auto id = Uuid::random();
        store.update([&](AppSettings& s) { s.text.dictionary.groups.push_back(DictionaryGroup{id, std::move(name)}); });
        writes = 0;
        return id;
    }

    std::vector<std::string> formsOf(const Uuid& id) const
    {
        // Returns the forms of the first entry with that id. An unknown id gives an empty list,
        // which cannot be told apart from an entry with no forms.
        for (const auto& entry : dictionary().entries)
            if (entry.id == id)
                return entry.forms;
        return {};
    }

    bool exists(const Uuid& id) const
    {
        for (const auto& entry : dictionary().entries)
            if (entry.id == id)
                return true;
        return false;
    }

    // Declared before store and ui because members are built in declaration order and both
    // constructors are handed these two.
    DefaultsStore defaults;
    ManualScheduler scheduler;
    SettingsStore store;
    ui::SettingsUIState ui;
    // Changes of the settings document reported since the fixture's last addition.
    int writes = 0;
};

} // namespace orvane::settings::test
