#pragma once

// A settings store in memory, in virtual time, that records every change it
// reports (old and new document), for the view-model tests of the pages.

#include <gtest/gtest.h>

#include <vector>

#include "core/common/DefaultsStore.h"
#include "core/common/Scheduler.h"
#include "core/settings/SettingsStore.h"

namespace orvane::test {

class PageFixture : public ::testing::Test {
protected:
    PageFixture()
    {
        store.setOnChange([this](const AppSettings& old, const AppSettings& current) {
            changes.push_back({old, current});
        });
    }

    // Puts a document in the store as if it had been edited elsewhere; the
    // changes recorded so far are forgotten.
    void given(const std::function<void(AppSettings&)>& edit)
    {
        AppSettings next = store.settings();
        edit(next);
        store.set(std::move(next));
        changes.clear();
    }

    struct Change {
        AppSettings old;
        AppSettings current;
    };

    DefaultsStore defaults;
    ManualScheduler ui;
    SettingsStore store{defaults, ui};
    std::vector<Change> changes;
};

} // namespace orvane::test
