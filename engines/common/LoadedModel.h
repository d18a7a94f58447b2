#pragma once

// A model loaded once and kept until dropped. The first caller of `load`
// loads it; callers that come while it loads wait for that load and share
// its model or its failure. A failed load leaves nothing behind, so the next
// call tries again. Thread-safe.

#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace orvane {

template <typename Model>
class LoadedModel {
public:
    // The loaded model, or nullptr.
    std::shared_ptr<Model> get() const
    {
        std::lock_guard lock(mutex_);
        return model_;
    }

    // The loaded model; else runs `loadModel` (outside the lock) once for
    // everyone who asks meanwhile. `loadModel` returns the model or throws;
    // whatever it throws reaches every waiting caller.
    template <typename Load>
    std::shared_ptr<Model> load(Load&& loadModel)
    {
        std::unique_lock lock(mutex_);
        if (model_)
            return model_;
        if (loading_.valid()) {
            auto waiting = loading_;
            lock.unlock();
            return waiting.get();
        }
        std::promise<std::shared_ptr<Model>> promise;
        loading_ = promise.get_future().share();
        lock.unlock();
        // The model is kept (or the load forgotten) before the waiters wake,
        // so a caller that holds the model always finds it through get().
        std::shared_ptr<Model> loaded;
        try {
            loaded = std::forward<Load>(loadModel)();
        } catch (...) {
            lock.lock();
            loading_ = {};
            lock.unlock();
            promise.set_exception(std::current_exception());
            throw;
        }
        lock.lock();
        model_ = loaded;
        loading_ = {};
        lock.unlock();
        promise.set_value(loaded);
        return loaded;
    }

    // Drops the model (a load under way still keeps what it loads).
    void reset()
    {
        std::lock_guard lock(mutex_);
        model_.reset();
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Model> model_;
    std::shared_future<std::shared_ptr<Model>> loading_;
};

} // namespace orvane
