/*
 * Implements the update-framework and window-activation interfaces over plain fields that tests
 * set and read back. startUpdater counts the start, records the delegate and returns a controller
 * bound to the same FakeUpdaterState, so a flag a test changes on the framework is seen by the
 * controller and the reverse. The controller sets controllerAlive for its lifetime, so a test can
 * tell when its owner destroyed it. FakeAppActivation appends each call's name to calls and queues
 * activation callbacks in pending until completeActivations runs them.
 */
#pragma once

// A software-update framework and window activation that tests drive and read
// back: the test plays the framework's callbacks and completes activations.

#include "core/updates/AppActivation.h"
#include "core/updates/UpdateFramework.h"

#include <functional>
#include <vector>

namespace orvane::test {

struct FakeUpdaterState {
    int starts = 0;
    int checks = 0;
    bool canCheck = true;
    bool automaticallyChecks = false;
    UpdaterDelegate* delegate = nullptr;
    // True from construction to destruction of a FakeUpdaterController; with two controllers
    // alive, the first one destroyed clears it.
    bool controllerAlive = false;
};

class FakeUpdaterController : public UpdaterController {
public:
    explicit FakeUpdaterController(FakeUpdaterState& state)
        : state_(state)
    {
        state_.controllerAlive = true;
    }
    ~FakeUpdaterController() override { state_.controllerAlive = false; }

    bool canCheckForUpdates() const override { return state_.canCheck; }
    void checkForUpdates() override { ++state_.checks; }
    bool automaticallyChecksForUpdates() const override { return state_.automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool value) override { state_.automaticallyChecks = value; }

private:
    // Held by reference, so the state must outlive the controller.
    FakeUpdaterState& state_;
};

class FakeUpdateFramework : public UpdateFramework {
public:
    std::unique_ptr<UpdaterController> startUpdater(UpdaterDelegate& delegate) override
    {
        ++state.starts;
        state.delegate = &delegate;
        return std::make_unique<FakeUpdaterController>(state);
    }

    FakeUpdaterState state;
};

// Records every call; activations complete when the test says so.
class FakeAppActivation : public AppActivation {
public:
    void activate(std::function<void()> done) override
    {
        calls.push_back("activate");
        pending.push_back(std::move(done));
    }
    void hold() override
    {
        calls.push_back("hold");
        ++holds;
    }
    void release() override
    {
        calls.push_back("release");
        // A release without a matching hold is still recorded, but holds stays at zero instead of
        // going negative.
        if (holds > 0)
            --holds;
    }
    void returnToMenuBarIfIdle() override { calls.push_back("returnToMenuBarIfIdle"); }

    // Completes every activation asked for so far.
    void completeActivations()
    {
        // The queue is moved out before running, so a callback that calls activate again queues
        // onto a fresh pending that only the next completeActivations runs; clear puts the
        // moved-from vector in a known empty state.
        auto done = std::move(pending);
        pending.clear();
        for (auto& d : done)
            d();
    }

    std::vector<std::string> calls;
    std::vector<std::function<void()>> pending;
    int holds = 0;
};

} // namespace orvane::test
