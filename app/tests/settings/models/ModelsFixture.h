#pragma once

// What the models page's view-models are built on, all in memory: a defaults
// store in a temporary folder, a keyring, the settings window's state, the
// model-list cache with a fetcher that never answers, and a key validator
// whose answers the test hands out.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/models/KeyValidator.h"
#include "app/uistate/SettingsUIState.h"
#include "core/common/DefaultsStore.h"
#include "core/common/MainThreadDispatcher.h"
#include "core/tests/support/TempFolder.h"
#include "engines/services/KeychainStore.h"
#include "engines/services/ModelListCache.h"
#include "platform/fake/MemorySecretStore.h"

namespace orvane::test {

// Keeps every check until the test answers it.
class HeldValidator final : public KeyValidator {
public:
    struct Check {
        APIAccess access;
        std::string key;
        Done done;
    };
    void validate(const APIAccess& access, std::string key, Done done) override
    {
        checks.push_back({access, std::move(key), std::move(done)});
    }
    std::vector<Check> checks;
};

struct ModelsFixture {
    // Stored model lists, as the cache keeps them across launches.
    void storeLists(const std::string& json)
    {
        defaults.set(ModelListCache::defaultsKey, json::parse(json));
        lists = makeLists();
    }

    // Every fetch answers `fetchAnswer`, or fails as offline when it is empty;
    // the answer reaches the cache when the test runs the main thread's tasks.
    std::unique_ptr<ModelListCache> makeLists()
    {
        return std::make_unique<ModelListCache>(defaults, keys, mainThread,
            [this](const ModelListSpec&, const std::optional<APIAccess>&, const std::optional<std::string>&,
                std::stop_token) -> std::vector<std::string> {
                ++fetches;
                if (!fetchAnswer) {
                    throw OrvaneError::network("offline");
                }
                return *fetchAnswer;
            });
    }
    // Waits for the running fetches to hand their outcome to the main thread, and runs it.
    void settleFetches()
    {
        for (int i = 0; i < 3000 && !lists->loading().empty(); ++i) {
            mainThread.runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    TempFolder folder;
    DefaultsStore defaults{folder / "defaults.json"};
    MemorySecretStore keyring;
    KeychainStore keys{keyring};
    ManualMainThreadDispatcher mainThread;
    ui::SettingsUIState ui{defaults};
    HeldValidator validator;
    std::optional<std::vector<std::string>> fetchAnswer;
    std::atomic<int> fetches{0};
    std::unique_ptr<ModelListCache> lists = makeLists();
};

} // namespace orvane::test
