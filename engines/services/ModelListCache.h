#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/common/ObserverList.h"
#include "core/http/APIAccess.h"
#include "core/services/ModelList.h"

namespace orvane {

class DefaultsStore;
class KeychainStore;
class MainThreadDispatcher;

// The models each language-model provider lists, fetched when the models page
// asks and kept across launches in the user defaults ("orvane.modelLists.v1":
// a JSON object of provider id → array of model ids). Tells the page which
// providers are being fetched, which answered, and the last failure of each.
//
// Belongs to the main thread: every operation is called there and every change
// of the four fields happens there, followed by the change handler. A fetch
// runs on a worker of its own and hands its outcome back to the main thread.
class ModelListCache {
public:
    static constexpr std::string_view defaultsKey = "orvane.modelLists.v1";
    // The key sent to a service on this machine, which takes any key; the
    // keychain is not read for it.
    static constexpr std::string_view localServiceKey = "local";
    static constexpr std::string_view missingKeyText = "Сначала добавь ключ";

    // Fetches one list; throws OrvaneError. The default is
    // ServiceAccess::fetchModels on the shared HTTP session.
    using Fetcher = std::function<std::vector<std::string>(const ModelListSpec& spec,
        const std::optional<APIAccess>& access, const std::optional<std::string>& key, std::stop_token stop)>;

    // Loads the stored lists; data that is not an object of string arrays is
    // ignored (and left as it is).
    ModelListCache(DefaultsStore& defaults, KeychainStore& keys, MainThreadDispatcher& mainThread, Fetcher fetch = {});
    // Stops the running fetches and waits for their workers.
    ~ModelListCache();
    ModelListCache(const ModelListCache&) = delete;
    ModelListCache& operator=(const ModelListCache&) = delete;

    // The entries of a provider's model menu: the recommended ids in their
    // order, then the fetched ids not yet listed, then `current` when it is not
    // empty and not yet listed (exact text equality).
    std::vector<std::string> options(
        const std::string& id, const std::vector<std::string>& recommended, const std::string& current) const;

    // Starts fetching a provider's list unless one is running for it. Without a
    // key where the provider needs one, sets the error "Сначала добавь ключ" and
    // fetches nothing. Returns at once.
    void refresh(const std::string& id, const ModelListSpec& spec, const std::optional<APIAccess>& access);

    const std::map<std::string, std::vector<std::string>>& lists() const { return state_->lists; }
    const std::set<std::string>& loading() const { return state_->loading; }
    const std::map<std::string, std::string>& errors() const { return state_->errors; }
    const std::set<std::string>& reachable() const { return state_->reachable; }

    // Called on the main thread after any of the four fields changed.
    void setOnChange(std::function<void()> handler);
    // Further observers, told after the change handler (views come and go).
    ObserverList<>::Id addObserver(ObserverList<>::Observer observer);
    void removeObserver(ObserverList<>::Id id);

private:
    struct State {
        DefaultsStore& defaults;
        std::map<std::string, std::vector<std::string>> lists;
        std::set<std::string> loading;
        std::map<std::string, std::string> errors;
        std::set<std::string> reachable;
        std::function<void()> onChange;
        ObserverList<> observers;

        void changed() const;
        void save() const;
    };

    std::shared_ptr<State> state_;
    KeychainStore& keys_;
    MainThreadDispatcher& mainThread_;
    Fetcher fetch_;
    struct Worker {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    std::vector<Worker> workers_;
};

} // namespace orvane
