/*
 * Looks up elements of a running application on the AT-SPI desktop and acts on them through plain
 * AT-SPI calls. `application` picks the desktop child whose process id matches, `find` walks that
 * element's subtree breadth first, and `waitFor` repeats both until a showing match appears or
 * time runs out. Elements returned by `application`, `find` and `waitFor` carry a reference the
 * caller must drop. `center`, `press` and `setText` use the element they are given without
 * dropping it, and `topLevelOrigin` and `keycode` release what they open themselves.
 */
#include "tests/e2e/AccessibleElements.h"

#include <X11/Xlib.h>
#include <atspi/atspi.h>

#include <chrono>
#include <deque>
#include <thread>

namespace orvane::e2e::AccessibleTree {

namespace {

// Takes over a string that AT-SPI allocated: it copies it, with null becoming empty, and frees it,
// so a name can be compared in one expression without leaking.
std::string owned(gchar* text)
{
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

} // namespace

// Scans the desktop's children for the one with this process id. The match is returned with the
// reference its lookup took, and every other child's reference is dropped.
AtspiAccessible* application(pid_t pid)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        if (static_cast<pid_t>(atspi_accessible_get_process_id(app, nullptr)) == pid)
            return app;
        g_object_unref(app);
    }
    return nullptr;
}

AtspiAccessible* find(AtspiAccessible* root, const std::string& role, const std::string& name)
{
    // Each queued entry pairs an element with its depth below the root, so the depth cap can be
    // applied per element.
    std::deque<std::pair<AtspiAccessible*, int>> queue{{root, 0}};
    // Every element taken from the queue is unreferenced at the end of its turn, so the root gets
    // an extra reference here to leave the caller's own intact.
    g_object_ref(root);
    AtspiAccessible* found = nullptr;
    while (!queue.empty()) {
        auto [element, depth] = queue.front();
        queue.pop_front();
        // A match needs the exact role name, the exact name and the showing state. A match that is
        // not showing is still descended into.
        if (!found && owned(atspi_accessible_get_role_name(element, nullptr)) == role
            && owned(atspi_accessible_get_name(element, nullptr)) == name) {
            AtspiStateSet* states = atspi_accessible_get_state_set(element);
            const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
            if (states)
                g_object_unref(states);
            if (showing) {
                found = element;
                // Skips the unref below, so the element's reference passes to the caller. Once
                // `found` is set, the remaining queued elements are only drained and released,
                // with no children added.
                continue;
            }
        }
        // Depth is capped at 40 and each element adds at most 500 children, which bounds the walk
        // on very large trees.
        if (!found && depth < 40) {
            const int count = atspi_accessible_get_child_count(element, nullptr);
            for (int i = 0; i < count && i < 500; ++i)
                if (AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr))
                    queue.emplace_back(child, depth + 1);
        }
        g_object_unref(element);
    }
    return found;
}

AtspiAccessible* waitFor(pid_t pid, const std::string& role, const std::string& name, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The do-while makes at least one attempt even when `seconds` is zero or negative. After that
    // it retries every 100 ms while the deadline lies ahead.
    do {
        if (AtspiAccessible* app = application(pid)) {
            AtspiAccessible* found = find(app, role, name);
            // `find` took its own reference on anything it returns, so the application's reference
            // can go now.
            g_object_unref(app);
            if (found)
                return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return nullptr;
}

std::optional<std::pair<int, int>> center(AtspiAccessible* element)
{
    if (!element)
        return std::nullopt;
    AtspiComponent* component = atspi_accessible_get_component_iface(element);
    if (!component)
        return std::nullopt;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    if (!rect)
        return std::nullopt;
    std::optional<std::pair<int, int>> middle;
    // An element with zero width or height has no middle. Halves are integer: x 10 and width 31
    // give 10 + 15 = 25.
    if (rect->width > 0 && rect->height > 0)
        middle = std::pair(rect->x + rect->width / 2, rect->y + rect->height / 2);
    g_free(rect);
    return middle;
}

std::optional<std::pair<int, int>> topLevelOrigin(pid_t pid, const std::string& role, const std::string& name)
{
    AtspiAccessible* app = application(pid);
    if (!app)
        return std::nullopt;
    std::optional<std::pair<int, int>> origin;
    const int count = atspi_accessible_get_child_count(app, nullptr);
    // Only the application's direct children are looked at, showing or not. The loop ends at the
    // first match that has extents; a match without a component or extents lets the search go on.
    for (int i = 0; i < count && !origin; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(app, i, nullptr);
        if (!child)
            continue;
        if (owned(atspi_accessible_get_role_name(child, nullptr)) == role
            && owned(atspi_accessible_get_name(child, nullptr)) == name)
            if (AtspiComponent* component = atspi_accessible_get_component_iface(child)) {
                if (AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
                    origin = std::pair(rect->x, rect->y);
                    g_free(rect);
                }
                g_object_unref(component);
            }
        g_object_unref(child);
    }
    g_object_unref(app);
    return origin;
}

unsigned keycode(const std::string& display, const char* keysym)
{
    // Opens a connection of its own for each call and closes it before returning, so nothing
    // outlives the call. A display that cannot be opened yields 0.
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return 0;
    const unsigned code = XKeysymToKeycode(connection, XStringToKeysym(keysym));
    XCloseDisplay(connection);
    return code;
}

bool press(AtspiAccessible* element)
{
    if (!element)
        return false;
    AtspiAction* action = atspi_accessible_get_action_iface(element);
    if (!action)
        return false;
    // Runs the action at index 0, whatever its name; the element stays owned by the caller.
    const bool done = atspi_action_do_action(action, 0, nullptr);
    g_object_unref(action);
    return done;
}

bool setText(AtspiAccessible* element, const std::string& text)
{
    if (!element)
        return false;
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(element);
    if (!editable)
        return false;
    // Replaces the whole content; the caller's reference on the element is left as it is.
    const bool done = atspi_editable_text_set_text_contents(editable, text.c_str(), nullptr);
    g_object_unref(editable);
    return done;
}

} // namespace orvane::e2e::AccessibleTree
