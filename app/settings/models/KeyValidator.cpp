/*
 * Runs each key check on its own jthread and posts the outcome to the main thread. Each job holds
 * a weak copy of a shared alive flag, so answers posted after destruction are dropped. A finished
 * flag per worker lets later calls prune workers whose threads have ended.
 */
#include "app/settings/models/KeyValidator.h"

#include "core/common/MainThreadDispatcher.h"
#include "core/http/HTTP.h"
#include "core/services/ServiceAccess.h"

namespace orvane {

ServiceKeyValidator::ServiceKeyValidator(MainThreadDispatcher& mainThread)
    : mainThread_(mainThread)
{
}

ServiceKeyValidator::~ServiceKeyValidator()
{
    // The flag is reset first, so answers already queued on the main thread find it expired and
    // skip done.
    alive_.reset();
    for (auto& worker : workers_) {
        worker.thread.request_stop();
    }
    workers_.clear(); // joins
}

void ServiceKeyValidator::validate(const APIAccess& access, std::string key, Done done)
{
    // Erasing a jthread joins it. These workers have already set finished at the end of their
    // body, so the join does not wait on a network call.
    std::erase_if(workers_, [](const Worker& worker) { return worker.finished->load(); });
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<bool> alive = alive_;
    std::jthread thread([access, key = std::move(key), done = std::move(done), finished, alive,
                            &mainThread = mainThread_](std::stop_token stop) mutable {
        auto outcome = ServiceAccess::validate(access, key, *HTTP::session(), stop);
        // A stopped check posts nothing, so the destructor's stop request also suppresses any
        // answer.
        if (!stop.stop_requested()) {
            mainThread.post([alive, done = std::move(done), outcome = std::move(outcome)] {
                if (alive.lock()) {
                    done(outcome);
                }
            });
        }
        *finished = true;
    });
    workers_.push_back({std::move(finished), std::move(thread)});
}

} // namespace orvane
