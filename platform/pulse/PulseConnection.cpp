/*
 * Owns one threaded main loop and a context on it that is created on first use. Callers take Lock,
 * ask context() for a ready context, and use the waitFor overloads to sleep on the loop until a
 * flag, an operation or a Deadline timer says to stop; callbacks on the loop's thread wake them
 * through signal(). A context that is no longer ready is dropped and rebuilt by the next context()
 * call, and registered change handlers cause a fresh subscription on each new context.
 */
#include "platform/pulse/PulseConnection.h"

#include <cmath>

namespace orvane::pulse {

namespace {

// A time-out shared between a waiting caller and the loop's timer callback; it lives on the
// waiter's stack, so each wait frees its timer before returning.
struct Deadline {
    PulseConnection* connection;
    bool passed = false;
};

void onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
{
    auto* deadline = static_cast<Deadline*>(userdata);
    // Runs on the loop's thread; the flag alone would not wake the waiter, hence the signal.
    deadline->passed = true;
    deadline->connection->signal();
}

} // namespace

PulseConnection::PulseConnection(double timeout)
    : timeout_(timeout)
    , loop_(pa_threaded_mainloop_new())
{
    // If the loop cannot start it is freed and loop_ stays null, which turns Lock into a no-op and
    // makes context() return nullptr.
    if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseConnection::~PulseConnection()
{
    if (!loop_)
        return;
    {
        Lock lock(*this);
        // The context is torn down under the lock while the loop still runs, before the loop is
        // stopped and freed.
        dropContext();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

PulseConnection::Lock::Lock(PulseConnection& connection)
    : connection_(connection)
{
    if (connection_.loop_)
        pa_threaded_mainloop_lock(connection_.loop_);
}

PulseConnection::Lock::~Lock()
{
    if (connection_.loop_)
        pa_threaded_mainloop_unlock(connection_.loop_);
}

void PulseConnection::signal()
{
    pa_threaded_mainloop_signal(loop_, 0);
}

void PulseConnection::onContextState(pa_context*, void* self)
{
    static_cast<PulseConnection*>(self)->signal();
}

void PulseConnection::onSubscription(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // Sources being added or removed count, a mere change of a source does not; any server event
    // passes, which covers changes of the defaults.
    const bool sourceListChanged = facility == PA_SUBSCRIPTION_EVENT_SOURCE && kind != PA_SUBSCRIPTION_EVENT_CHANGE;
    if (!sourceListChanged && facility != PA_SUBSCRIPTION_EVENT_SERVER)
        return;
    for (auto& handler : connection->handlers_)
        handler();
}

void PulseConnection::dropContext()
{
    if (!context_)
        return;
    // Callbacks are unhooked first so that no later state or subscription event reaches this
    // object through the dropped context.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    // Reset so that the next context subscribes again.
    subscribed_ = false;
}

bool PulseConnection::waitFor(const bool& done)
{
    if (done)
        return true;
    if (!context_)
        return false;
    Deadline deadline{this};
    // Seconds to microseconds: a 2.0 s time-out gives a deadline 2,000,000 µs from now.
    const auto usec = static_cast<pa_usec_t>(std::llround(timeout_ * 1e6));
    pa_time_event* timer = pa_context_rttime_new(context_, pa_rtclock_now() + usec, onDeadline, &deadline);
    // Also stops once the context is gone or has failed, since nothing would then set done.
    while (!done && !deadline.passed && context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
        pa_threaded_mainloop_wait(loop_);
    if (timer)
        pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    return done;
}

bool PulseConnection::waitFor(pa_operation* operation)
{
    if (!operation)
        return false;
    Deadline deadline{this};
    const auto usec = static_cast<pa_usec_t>(std::llround(timeout_ * 1e6));
    pa_time_event* timer = pa_context_rttime_new(context_, pa_rtclock_now() + usec, onDeadline, &deadline);
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && !deadline.passed
        && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
        pa_threaded_mainloop_wait(loop_);
    if (timer)
        pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    // The operation is cancelled if it did not finish and always unreferenced, so the caller must
    // not use it after this call.
    const bool finished = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    if (!finished)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return finished;
}

pa_context* PulseConnection::context()
{
    // Waiting for the connection on the loop's own thread would block the very thread that has to
    // deliver the state change.
    if (!loop_ || pa_threaded_mainloop_in_thread(loop_))
        return nullptr;
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
        return context_;
    dropContext();

    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Orvane");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "orvane");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Orvane", properties);
    pa_proplist_free(properties);
    if (!context_)
        return nullptr;
    pa_context_set_state_callback(context_, onContextState, this);
    // With no autospawn, a missing server makes the attempt fail rather than starting one.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        dropContext();
        return nullptr;
    }
    Deadline deadline{this};
    const auto usec = static_cast<pa_usec_t>(std::llround(timeout_ * 1e6));
    pa_time_event* timer = pa_context_rttime_new(context_, pa_rtclock_now() + usec, onDeadline, &deadline);
    for (;;) {
        auto state = pa_context_get_state(context_);
        // Stops on ready, on a failed or terminated state, or once the time-out passed; the check
        // after the loop decides which.
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state) || deadline.passed)
            break;
        pa_threaded_mainloop_wait(loop_);
    }
    if (timer)
        pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        dropContext();
        return nullptr;
    }
    // Subscribes only when someone observes; after a reconnect this resubscribes because
    // dropContext cleared subscribed_.
    if (!handlers_.empty())
        subscribe();
    return context_;
}

void PulseConnection::subscribe()
{
    if (subscribed_ || !context_)
        return;
    pa_context_set_subscribe_callback(context_, onSubscription, this);
    auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
    if (pa_operation* operation = pa_context_subscribe(context_, mask, nullptr, nullptr)) {
        pa_operation_unref(operation);
        // Marked subscribed once the request is sent, without waiting for the server's answer.
        subscribed_ = true;
    }
}

void PulseConnection::observeChanges(std::function<void()> handler)
{
    Lock lock(*this);
    handlers_.push_back(std::move(handler));
    // Without a reachable server the handler is still kept, and the subscription waits for the
    // next successful context().
    if (context())
        subscribe();
}

} // namespace orvane::pulse
