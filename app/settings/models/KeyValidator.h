#pragma once

// Checks an API key with its service. The check takes a network round trip, so
// it answers later, on the main thread.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/common/OrvaneError.h"
#include "core/http/APIAccess.h"

namespace orvane {

class MainThreadDispatcher;

class KeyValidator {
public:
    // Absent: the service accepted the key.
    using Done = std::function<void(std::optional<OrvaneError>)>;

    virtual ~KeyValidator() = default;
    // Starts the check and returns at once; `done` runs on the main thread,
    // unless the validator is gone by then.
    virtual void validate(const APIAccess& access, std::string key, Done done) = 0;
};

// Checks with ServiceAccess::validate over the shared HTTP session, each
// check on a worker of its own. Destroying it stops the running checks, waits
// for their workers and drops their answers. Main thread only.
class ServiceKeyValidator final : public KeyValidator {
public:
    explicit ServiceKeyValidator(MainThreadDispatcher& mainThread);
    ~ServiceKeyValidator() override;
    ServiceKeyValidator(const ServiceKeyValidator&) = delete;
    ServiceKeyValidator& operator=(const ServiceKeyValidator&) = delete;

    void validate(const APIAccess& access, std::string key, Done done) override;

private:
    struct Worker {
        std::shared_ptr<std::atomic<bool>> finished;
        std::jthread thread;
    };
    MainThreadDispatcher& mainThread_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<Worker> workers_;
};

} // namespace orvane
