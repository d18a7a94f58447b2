/*
 * Keeps each provider's fetched model list in a shared State owned by the main thread, persists
 * the lists to user defaults, and reports progress through the loading, errors and reachable sets.
 * refresh() reads the key on the main thread and starts a jthread worker that runs the fetcher.
 * The worker posts the outcome back to the main thread, which applies it only if the State still
 * exists.
 */
#include "engines/services/ModelListCache.h"

#include "core/common/DefaultsStore.h"
#include "core/common/MainThreadDispatcher.h"
#include "core/common/OrvaneError.h"
#include "core/http/HTTP.h"
#include "core/queries/CoreTexts.h"
#include "core/services/ServiceAccess.h"
#include "engines/services/KeychainStore.h"

#include <algorithm>
#include <exception>

namespace orvane {

namespace {

std::map<std::string, std::vector<std::string>> storedLists(const DefaultsStore& defaults)
{
    std::map<std::string, std::vector<std::string>> lists;
    const auto stored = defaults.value(ModelListCache::defaultsKey);
    if (!stored || !stored->is_object()) {
        return lists;
    }
    // One malformed entry discards every list, not just its own: {"a":["x"],"b":[1]} loads
    // nothing.
    for (const auto& [id, models] : stored->items()) {
        if (!models.is_array()) {
            return {};
        }
        std::vector<std::string> ids;
        for (const auto& model : models) {
            if (!model.is_string()) {
                return {};
            }
            ids.push_back(model.get<std::string>());
        }
        lists[id] = std::move(ids);
    }
    return lists;
}

// Turns a captured failure into a user text: OrvaneError through CoreTexts, other standard
// exceptions by what(), and anything else as a fixed text.
std::string failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OrvaneError& e) {
        return CoreTexts::errorDescription(e);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Неизвестная ошибка";
    }
}

} // namespace

void ModelListCache::State::changed() const
{
    if (onChange) {
        onChange();
    }
    observers.notify();
}

void ModelListCache::State::save() const
{
    // Replaces the whole stored object with the in-memory lists, so data ignored at load is
    // overwritten by the next successful fetch.
    json::Value document = json::Value::object();
    for (const auto& [id, models] : lists) {
        document[id] = models;
    }
    defaults.set(defaultsKey, std::move(document));
}

ModelListCache::ModelListCache(
    DefaultsStore& defaults, KeychainStore& keys, MainThreadDispatcher& mainThread, Fetcher fetch)
    : state_(std::make_shared<State>(State{defaults, storedLists(defaults), {}, {}, {}, {}, {}}))
    , keys_(keys)
    , mainThread_(mainThread)
    , fetch_(std::move(fetch))
{
    if (!fetch_) {
        fetch_ = [](const ModelListSpec& spec, const std::optional<APIAccess>& access,
                     const std::optional<std::string>& key, std::stop_token stop) {
            return ServiceAccess::fetchModels(spec, access, key, *HTTP::session(), stop);
        };
    }
}

ModelListCache::~ModelListCache()
{
    for (auto& worker : workers_) {
        worker.thread.request_stop();
    }
    // Each jthread was asked to stop above and joins in its destructor, so clearing waits for
    // every worker.
    workers_.clear(); // joins
}

void ModelListCache::setOnChange(std::function<void()> handler)
{
    state_->onChange = std::move(handler);
}

ObserverList<>::Id ModelListCache::addObserver(ObserverList<>::Observer observer)
{
    return state_->observers.add(std::move(observer));
}

void ModelListCache::removeObserver(ObserverList<>::Id id)
{
    state_->observers.remove(id);
}

std::vector<std::string> ModelListCache::options(
    const std::string& id, const std::vector<std::string>& recommended, const std::string& current) const
{
    // With recommended {"a","b"}, fetched {"b","c"} and current "d", the menu is
    // {"a","b","c","d"}.
    std::vector<std::string> result = recommended;
    auto listed
        = [&](const std::string& model) { return std::find(result.begin(), result.end(), model) != result.end(); };
    if (const auto found = state_->lists.find(id); found != state_->lists.end()) {
        for (const auto& model : found->second) {
            if (!listed(model)) {
                result.push_back(model);
            }
        }
    }
    if (!current.empty() && !listed(current)) {
        result.push_back(current);
    }
    return result;
}

void ModelListCache::refresh(const std::string& id, const ModelListSpec& spec, const std::optional<APIAccess>& access)
{
    State& state = *state_;
    // A provider already loading is left alone, so repeated requests start one fetch.
    if (state.loading.contains(id)) {
        return;
    }
    std::optional<std::string> key;
    // A service on this machine gets the fixed local key without a keychain read; a provider
    // without access gets no key and is fetched anyway.
    if (access && access->isOnThisMac()) {
        key = std::string(localServiceKey);
    } else if (access) {
        key = keys_.get(access->keyAccount);
    }
    // A needed key that is missing records the error without marking the provider loading.
    if (access && !key) {
        state.errors[id] = std::string(missingKeyText);
        state.changed();
        return;
    }

    state.loading.insert(id);
    state.errors.erase(id);
    state.changed();

    // Finished workers are let go before a new one starts.
    std::erase_if(workers_, [](const Worker& worker) { return worker.done->load(); });
    // The worker and its posted task hold only a weak pointer, so a result arriving after the
    // cache is gone is dropped.
    std::weak_ptr<State> weak = state_;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread(
        [weak, id, spec, access, key, done, fetch = fetch_, &mainThread = mainThread_](std::stop_token stop) {
            // Sets done on every exit of the worker, including the early return after a stop, so a
            // later refresh() can release it.
            struct MarkDone {
                std::atomic<bool>& flag;
                ~MarkDone() { flag = true; }
            } markDone{*done};
            std::optional<std::vector<std::string>> models;
            std::exception_ptr failure;
            try {
                models = fetch(spec, access, key, stop);
            } catch (...) {
                failure = std::current_exception();
            }
            // In this code a stop is requested only when the cache is destroyed, so nothing is
            // posted then.
            if (stop.stop_requested()) {
                return;
            }
            mainThread.post([weak, id, models = std::move(models), failure] {
                const auto state = weak.lock();
                if (!state) {
                    return;
                }
                // Success replaces the list, marks the provider reachable and persists all lists.
                // Failure keeps the old list, clears reachable and records the error text.
                if (models) {
                    state->lists[id] = *models;
                    state->reachable.insert(id);
                    state->save();
                } else {
                    state->reachable.erase(id);
                    state->errors[id] = failureText(failure);
                }
                state->loading.erase(id);
                state->changed();
            });
        });
    workers_.push_back({std::move(done), std::move(thread)});
}

} // namespace orvane
