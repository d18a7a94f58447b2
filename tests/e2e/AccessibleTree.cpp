#include "tests/e2e/AccessibleTree.h"

#include <atspi/atspi.h>

#include <chrono>
#include <thread>

namespace orvane::e2e::AccessibleTree {

namespace {

std::string take(gchar* text)
{
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

AtspiAccessible* application(pid_t pid)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    AtspiAccessible* found = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        if (static_cast<pid_t>(atspi_accessible_get_process_id(app, nullptr)) == pid) {
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            found = app;
        } else {
            g_object_unref(app);
        }
    }
    g_object_unref(desktop);
    return found;
}

bool isShowing(AtspiAccessible* object)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    if (states)
        g_object_unref(states);
    return showing;
}

// Calls `visit` for every showing element under `object`; stops when it returns true.
bool walk(AtspiAccessible* object, int depth, const std::function<bool(AtspiAccessible*)>& visit)
{
    if (depth > 40)
        return false;
    const gint count = atspi_accessible_get_child_count(object, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr);
        if (!child)
            continue;
        bool stop = false;
        if (isShowing(child))
            stop = visit(child) || walk(child, depth + 1, visit);
        g_object_unref(child);
        if (stop)
            return true;
    }
    return false;
}

AccessibleNode describe(AtspiAccessible* object)
{
    AccessibleNode node;
    node.role = take(atspi_accessible_get_role_name(object, nullptr));
    node.name = take(atspi_accessible_get_name(object, nullptr));
    node.showing = true;
    if (AtspiComponent* component = atspi_accessible_get_component_iface(object)) {
        if (AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
            node.x = rect->x;
            node.y = rect->y;
            node.width = rect->width;
            node.height = rect->height;
            g_free(rect);
        }
        g_object_unref(component);
    }
    return node;
}

// Runs `act` on the first showing element with the role and name prefix.
bool onFirst(pid_t pid, const std::string& role, const std::string& prefix,
    const std::function<bool(AtspiAccessible*)>& act)
{
    AtspiAccessible* app = application(pid);
    if (!app)
        return false;
    bool done = false;
    walk(app, 0, [&](AtspiAccessible* object) {
        const AccessibleNode node = describe(object);
        if (node.role != role || node.name.rfind(prefix, 0) != 0)
            return false;
        done = act(object);
        return true;
    });
    g_object_unref(app);
    return done;
}

} // namespace

std::vector<AccessibleNode> elements(pid_t pid)
{
    atspi_init();
    std::vector<AccessibleNode> out;
    AtspiAccessible* app = application(pid);
    if (!app)
        return out;
    walk(app, 0, [&](AtspiAccessible* object) {
        out.push_back(describe(object));
        return false;
    });
    g_object_unref(app);
    return out;
}

std::optional<AccessibleNode> find(pid_t pid, const std::string& role, const std::string& prefix)
{
    for (const auto& node : elements(pid))
        if (node.role == role && node.name.rfind(prefix, 0) == 0)
            return node;
    return std::nullopt;
}

bool waitFor(pid_t pid, const std::function<bool(const std::vector<AccessibleNode>&)>& found, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (found(elements(pid)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool press(pid_t pid, const std::string& role, const std::string& prefix)
{
    atspi_init();
    return onFirst(pid, role, prefix, [](AtspiAccessible* object) {
        AtspiAction* action = atspi_accessible_get_action_iface(object);
        if (!action)
            return false;
        const bool done = atspi_action_do_action(action, 0, nullptr);
        g_object_unref(action);
        return done;
    });
}

bool focus(pid_t pid, const std::string& role, const std::string& prefix)
{
    atspi_init();
    return onFirst(pid, role, prefix, [](AtspiAccessible* object) {
        AtspiComponent* component = atspi_accessible_get_component_iface(object);
        if (!component)
            return false;
        const bool done = atspi_component_grab_focus(component, nullptr);
        g_object_unref(component);
        return done;
    });
}

} // namespace orvane::e2e::AccessibleTree
