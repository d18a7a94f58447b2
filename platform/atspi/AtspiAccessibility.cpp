/*
 * Connects the Accessibility interface to libatspi: the library is set up once per process, the
 * session's accessibility switch is read and written over the a11y bus's Properties interface, and
 * application elements are found by process id and wrapped as AtspiElement. Focus tracking starts
 * lazily: the first noted focus creates the AtspiFocusTracker that lastFocused then asks.
 */
#include "platform/atspi/AtspiAccessibility.h"

#include <atspi/atspi.h>
#include <gio/gio.h>

#include <mutex>

#include "platform/atspi/AtspiApplications.h"
#include "platform/atspi/AtspiElement.h"
#include "platform/atspi/AtspiFocusTracker.h"

namespace orvane {

namespace {

constexpr int timeoutMs = 250;

bool initialised()
{
    // A function-local static runs the set-up once, thread-safely; a failed atspi_init is
    // remembered and never retried.
    static const bool ok = [] {
        if (atspi_init() < 0)
            return false;
        // 250 ms for each call; the second value is the library's start-up time-out in
        // milliseconds.
        atspi_set_timeout(timeoutMs, 2000);
        return true;
    }();
    return ok;
}

GVariant* a11yStatus(const char* method, GVariant* parameters)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        // The floating parameters variant would otherwise leak, as no call consumes it; sinking
        // then unreffing frees it.
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    // 1 s time-out; a failed call gives null and its error is dropped, so callers see only
    // absence.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus",
        "org.freedesktop.DBus.Properties", method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
    g_clear_error(&error);
    g_object_unref(bus);
    return reply;
}

} // namespace

AtspiAccessibility::AtspiAccessibility()
{
    initialised();
}

AtspiAccessibility::~AtspiAccessibility() = default;

void AtspiAccessibility::noteFocused(AccessibleElement& element)
{
    const auto* atspi = dynamic_cast<const AtspiElement*>(&element);
    if (!atspi || !initialised())
        return;
    if (!tracker_)
        tracker_ = std::make_unique<AtspiFocusTracker>();
    tracker_->note(atspi->object());
}

ElementRef AtspiAccessibility::lastFocused(AccessibleElement& application)
{
    const auto* atspi = dynamic_cast<const AtspiElement*>(&application);
    // Without a tracker no focus has been noted yet, so there is no last focus.
    if (!atspi || !tracker_)
        return nullptr;
    AtspiAccessible* element = tracker_->last(atspi->object());
    // The tracker's element is released after wrapping, the same pattern that follows find() in
    // application().
    ElementRef out = AtspiElement::wrap(element, nullptr);
    if (element)
        g_object_unref(element);
    return out;
}

bool AtspiAccessibility::isTrusted()
{
    return initialised() && isOnForSession();
}

bool AtspiAccessibility::isOnForSession()
{
    GVariant* reply = a11yStatus("Get", g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"));
    if (!reply)
        return false;
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    // Anything but a boolean true inside the reply, a missing value included, reads as off.
    const bool on = boxed && g_variant_is_of_type(boxed, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(boxed);
    if (boxed)
        g_variant_unref(boxed);
    g_variant_unref(reply);
    return on;
}

bool AtspiAccessibility::switchOnForSession()
{
    GVariant* reply
        = a11yStatus("Set", g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)));
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

ElementRef AtspiAccessibility::application(std::int32_t pid)
{
    // A pid of zero or below never names an application.
    if (!initialised() || pid <= 0)
        return nullptr;
    AtspiAccessible* app = AtspiApplications::find(pid);
    if (!app)
        return nullptr;
    // Nothing is kept but the states, which are read afresh each time (see
    // AtspiElement). The library itself asks about the states of an element
    // while it handles a reply on a direct connection to the application
    // (GTK offers one); an uncached question there is a call on the same
    // connection from inside its own dispatch, which never returns.
    atspi_accessible_set_cache_mask(app, ATSPI_CACHE_STATES);
    ElementRef found = AtspiElement::wrap(app, std::make_shared<int>(-1));
    g_object_unref(app);
    return found;
}

} // namespace orvane
