/*
 * Clicks an item of an application's tray menu over the session D-Bus with GIO. Among the items
 * registered with the StatusNotifierWatcher, it picks the first whose bus name the process owns,
 * then reads that item's Menu object path. It calls AboutToShow and then GetLayout on that menu,
 * and sends a "clicked" Event to the first item whose label begins with the given text. It returns
 * false when there is no session bus, no item of the process, or no such menu item, or when a call
 * fails.
 */
#include "tests/e2e/TrayMenu.h"

#include <gio/gio.h>

#include <optional>

namespace orvane::e2e {

namespace {

// The id of the first item at any depth of a dbusmenu layout "(ia{sv}av)"
// whose label begins with the prefix.
std::optional<gint32> findItem(GVariant* node, const std::string& prefix)
{
    // The layout is searched depth first: a node's own label is checked before its children. An
    // item without a label is skipped, but its children are still searched.
    gint32 id = 0;
    GVariant* properties = nullptr;
    GVariant* children = nullptr;
    // The "@" formats return new references, so properties and children are released at the end;
    // the borrowed "&s" label is read before that.
    g_variant_get(node, "(i@a{sv}@av)", &id, &properties, &children);
    std::optional<gint32> found;
    const gchar* label = nullptr;
    if (g_variant_lookup(properties, "label", "&s", &label) && std::string(label).starts_with(prefix))
        found = id;
    for (gsize i = 0; !found && i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        found = findItem(child, prefix);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(properties);
    g_variant_unref(children);
    return found;
}

GVariant* call(GDBusConnection* bus, const std::string& service, const std::string& path, const char* interface,
    const char* method, GVariant* arguments)
{
    // The call is synchronous with a 5-second timeout, and errors are dropped, so any failure
    // yields nullptr. GIO consumes floating arguments built with g_variant_new.
    return g_dbus_connection_call_sync(bus, service.c_str(), path.c_str(), interface, method, arguments, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}

} // namespace

bool clickTrayMenuItem(pid_t pid, const std::string& label)
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    // The item the watcher knows whose connection belongs to the process:
    // "<bus name>" (object "/StatusNotifierItem") or "<bus name>/<object>".
    std::string service;
    std::string itemPath;
    if (GVariant* reply
        = call(bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"))) {
        GVariant* items = nullptr;
        g_variant_get(reply, "(v)", &items);
        GVariantIter iter;
        g_variant_iter_init(&iter, items);
        const gchar* item = nullptr;
        while (service.empty() && g_variant_iter_next(&iter, "&s", &item)) {
            const std::string text = item;
            const auto slash = text.find('/');
            // An entry without a slash is the whole bus name.
            const std::string name = text.substr(0, slash);
            GVariant* owner = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "GetConnectionUnixProcessID", g_variant_new("(s)", name.c_str()));
            // If the pid query fails, ownerPid stays 0 and matches no real process.
            guint32 ownerPid = 0;
            if (owner) {
                g_variant_get(owner, "(u)", &ownerPid);
                g_variant_unref(owner);
            }
            if (static_cast<pid_t>(ownerPid) == pid) {
                service = name;
                itemPath = slash == std::string::npos ? "/StatusNotifierItem" : text.substr(slash);
            }
        }
        g_variant_unref(items);
        g_variant_unref(reply);
    }
    if (service.empty()) {
        g_object_unref(bus);
        return false;
    }
    bool clicked = false;
    if (GVariant* menu = call(bus, service, itemPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"))) {
        GVariant* boxed = nullptr;
        g_variant_get(menu, "(v)", &boxed);
        const std::string path = g_variant_get_string(boxed, nullptr);
        g_variant_unref(boxed);
        g_variant_unref(menu);
        // The reply of AboutToShow on the root item (id 0) is ignored. The call gives the
        // application a chance to update the menu before its layout is read.
        if (GVariant* shown
            = call(bus, service, path, "com.canonical.dbusmenu", "AboutToShow", g_variant_new("(i)", 0)))
            g_variant_unref(shown);
        const gchar* const noProperties[] = {nullptr};
        // Parent 0 with a depth of -1 asks for the whole tree; the empty property list asks for
        // every property.
        if (GVariant* layout = call(bus, service, path, "com.canonical.dbusmenu", "GetLayout",
                g_variant_new("(ii^as)", 0, -1, noProperties))) {
            // GetLayout returns (revision, layout); child 1 is the root node in the (ia{sv}av)
            // form that findItem expects.
            GVariant* root = g_variant_get_child_value(layout, 1);
            if (const auto id = findItem(root, label)) {
                // The Event arguments are the item id, "clicked", an int32 0 as its data, and a
                // timestamp of 0.
                GVariant* done = call(bus, service, path, "com.canonical.dbusmenu", "Event",
                    g_variant_new("(isvu)", *id, "clicked", g_variant_new_int32(0), 0u));
                clicked = done != nullptr;
                if (done)
                    g_variant_unref(done);
            }
            g_variant_unref(root);
            g_variant_unref(layout);
        }
    }
    g_object_unref(bus);
    return clicked;
}

} // namespace orvane::e2e
