#pragma once

// One connection to the sound server (PulseAudio, or PipeWire's Pulse server)
// on a threaded main loop, shared by the device list and the capture engines.
// It connects on first use and again after the server went away; a missing
// server makes every request fail within the time-out instead of hanging.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <pulse/pulseaudio.h>

namespace orvane::pulse {

class PulseConnection {
public:
    // `timeout`: seconds a connection attempt or a request may take.
    explicit PulseConnection(double timeout = 2.0);
    ~PulseConnection();

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Holds the main loop's lock for a scope.
    class Lock {
    public:
        explicit Lock(PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        PulseConnection& connection_;
    };

    // With the lock held: the connected context, connecting first when
    // needed; nullptr when the server cannot be reached (or when called on
    // the main loop's own thread, which must never wait).
    pa_context* context();
    // With the lock held: waits until `done` is true, the context fails or
    // the time-out passes. True when `done`.
    bool waitFor(const bool& done);
    // With the lock held: waits for an operation to finish (and drops it).
    bool waitFor(pa_operation* operation);
    // Wakes whoever waits; for callbacks on the main loop's thread.
    void signal();
    double timeout() const { return timeout_; }

    // Calls `handler` on the main loop's thread after every change of the
    // sources or of the server's defaults. The handler must not wait on this
    // connection; it hops to its own thread first.
    void observeChanges(std::function<void()> handler);

private:
    static void onContextState(pa_context* context, void* self);
    static void onSubscription(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self);
    void dropContext();
    void subscribe();

    double timeout_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::vector<std::function<void()>> handlers_; // under the main loop's lock
    bool subscribed_ = false;
};

} // namespace orvane::pulse
