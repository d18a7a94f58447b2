#include "platform/atspi/AtspiFocusTracker.h"

#include <atspi/atspi.h>

namespace orvane {

namespace {

constexpr const char* focusEvents = "object:state-changed:focused";

// The bus name of the application an element belongs to; empty when unknown.
std::string applicationOf(AtspiAccessible* element)
{
    const AtspiObject* object = element ? &element->parent : nullptr;
    return object && object->app && object->app->bus_name ? object->app->bus_name : std::string();
}

} // namespace

AtspiFocusTracker::AtspiFocusTracker()
{
    listener_ = atspi_event_listener_new(&AtspiFocusTracker::onEvent, this, nullptr);
    GError* error = nullptr;
    if (listener_ && !atspi_event_listener_register(listener_, focusEvents, &error))
        g_clear_object(&listener_);
    g_clear_error(&error);
}

AtspiFocusTracker::~AtspiFocusTracker()
{
    if (listener_) {
        GError* error = nullptr;
        atspi_event_listener_deregister(listener_, focusEvents, &error);
        g_clear_error(&error);
        g_clear_object(&listener_);
    }
    for (auto& [name, element] : byApplication_)
        g_object_unref(element);
}

// Runs inside the library's dispatch: it only keeps references, and asks
// the applications nothing.
void AtspiFocusTracker::onEvent(AtspiEvent* event, void* self)
{
    auto* tracker = static_cast<AtspiFocusTracker*>(self);
    if (event->detail1 != 0)
        tracker->note(event->source);
    else
        tracker->lost(event->source);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void AtspiFocusTracker::note(AtspiAccessible* element)
{
    const std::string application = applicationOf(element);
    if (application.empty())
        return;
    AtspiAccessible*& kept = byApplication_[application];
    if (kept == element)
        return;
    g_object_ref(element);
    if (kept)
        g_object_unref(kept);
    kept = element;
}

// An element that lost the focus had it: it is the application's last
// focused element unless another one was noted since.
void AtspiFocusTracker::lost(AtspiAccessible* element)
{
    const std::string application = applicationOf(element);
    if (!application.empty() && !byApplication_.contains(application))
        note(element);
}

AtspiAccessible* AtspiFocusTracker::last(AtspiAccessible* element) const
{
    const auto found = byApplication_.find(applicationOf(element));
    if (found == byApplication_.end())
        return nullptr;
    return static_cast<AtspiAccessible*>(g_object_ref(found->second));
}

} // namespace orvane
