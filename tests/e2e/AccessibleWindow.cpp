/*
 * Finds one window of an application by process id and title, and drives the controls inside it
 * over AT-SPI. `window` looks the window up afresh on each call with the application's cache
 * turned off. `find` polls the depth-first `search` under that window for a showing control with
 * the `Control`'s name and role. Each action method waits through `find` and then uses one AT-SPI
 * interface of the match. References are held in `Ref`, which drops its one reference when it
 * leaves scope unless `release` hands it on.
 */
#include "tests/e2e/AccessibleWindow.h"

#include <atspi/atspi.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace orvane::e2e {
namespace {

// Owns one reference of an accessibility object.
struct Ref {
    AtspiAccessible* object = nullptr;
    explicit Ref(AtspiAccessible* o)
        : object(o)
    {
    }
    // Copying is deleted so that a single reference is never dropped twice.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref()
    {
        if (object)
            g_object_unref(object);
    }
    // Hands the reference to the caller and leaves this Ref empty, so its destructor drops
    // nothing.
    AtspiAccessible* release() { return std::exchange(object, nullptr); }
};

std::string takeString(gchar* text)
{
    std::string value = text ? text : "";
    g_free(text);
    return value;
}

std::string nameOf(AtspiAccessible* object)
{
    // Errors are ignored; a null name reads as empty.
    return takeString(atspi_accessible_get_name(object, nullptr));
}

std::string roleOf(AtspiAccessible* object)
{
    return takeString(atspi_accessible_get_role_name(object, nullptr));
}

bool hasState(AtspiAccessible* object, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    if (!states)
        return false;
    const bool has = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return has;
}

// Depth first over the showing part of the tree; `visit` returns true to stop
// (and keep the object, whose reference the caller then owns).
AtspiAccessible* search(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& visit, int depth = 0)
{
    // Past depth 60 nothing more is searched.
    if (depth > 60)
        return nullptr;
    const int count = atspi_accessible_get_child_count(root, nullptr);
    for (int i = 0; i < count; ++i) {
        Ref child(atspi_accessible_get_child_at_index(root, i, nullptr));
        if (!child.object)
            continue;
        // `visit` sees a child before the showing check, so it decides for itself whether a hidden
        // element counts. The root is never offered to it.
        if (visit(child.object))
            return child.release();
        // The first two levels under the root are entered whether showing or not. Deeper, a hidden
        // child's subtree is skipped.
        if (!hasState(child.object, ATSPI_STATE_SHOWING) && depth > 1)
            continue;
        // A deeper match comes back with its own reference, which passes straight up; this level's
        // Ref drops only the child.
        if (AtspiAccessible* found = search(child.object, visit, depth + 1))
            return found;
    }
    return nullptr;
}

bool waitUntil(double seconds, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        // One attempt is made before the deadline is checked, so zero seconds still tries once.
        // Later attempts come every 100 ms.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

AccessibleWindow::AccessibleWindow(pid_t pid, std::string title)
    : pid_(pid)
    , title_(std::move(title))
{
    // Initialises the accessibility library before any lookup; it returns early if the library is
    // already set up.
    atspi_init();
}

AtspiAccessible* AccessibleWindow::window()
{
    Ref desktop(atspi_get_desktop(0));
    const int count = atspi_accessible_get_child_count(desktop.object, nullptr);
    for (int i = 0; i < count; ++i) {
        Ref app(atspi_accessible_get_child_at_index(desktop.object, i, nullptr));
        // Every application with this process id is tried, in desktop order, until one has a
        // matching window.
        if (!app.object || static_cast<pid_t>(atspi_accessible_get_process_id(app.object, nullptr)) != pid_)
            continue;
        // With the cache off, each read of names and states goes to the application, so polls
        // notice changes.
        atspi_accessible_set_cache_mask(app.object, ATSPI_CACHE_NONE);
        const int windows = atspi_accessible_get_child_count(app.object, nullptr);
        for (int w = 0; w < windows; ++w) {
            Ref window(atspi_accessible_get_child_at_index(app.object, w, nullptr));
            // Any window whose name contains the title matches, so an empty title matches the
            // first window. The returned reference belongs to the caller.
            if (window.object && nameOf(window.object).find(title_) != std::string::npos)
                return window.release();
        }
    }
    return nullptr;
}

bool AccessibleWindow::isShown()
{
    // Only the window's name is checked, not its showing state.
    Ref found(window());
    return found.object != nullptr;
}

bool AccessibleWindow::waitUntilShown(double seconds)
{
    return waitUntil(seconds, [this] { return isShown(); });
}

AtspiAccessible* AccessibleWindow::find(const Control& control, double seconds)
{
    AtspiAccessible* found = nullptr;
    waitUntil(seconds, [&] {
        // The window is fetched anew on each attempt, so a window that appears or is replaced
        // during the wait is picked up.
        Ref root(window());
        if (!root.object)
            return false;
        found = search(root.object, [&control](AtspiAccessible* object) {
            return nameOf(object) == control.name && (control.role.empty() || roleOf(object) == control.role)
                && hasState(object, ATSPI_STATE_SHOWING);
        });
        return found != nullptr;
    });
    // The caller owns the returned reference; the result is null when nothing matched in time.
    return found;
}

bool AccessibleWindow::waitFor(const Control& control, double seconds)
{
    Ref found(find(control, seconds));
    return found.object != nullptr;
}

bool AccessibleWindow::waitUntilGone(const Control& control, double seconds)
{
    return waitUntil(seconds, [&] {
        // A zero wait makes each poll a single lookup.
        Ref found(find(control, 0));
        return found.object == nullptr;
    });
}

bool AccessibleWindow::press(const Control& control, double seconds)
{
    Ref found(find(control, seconds));
    if (!found.object)
        return false;
    AtspiAction* action = atspi_accessible_get_action_iface(found.object);
    if (!action)
        return false;
    // Qt lists "SetFocus" among a control's actions: run the one that presses or toggles.
    bool done = false;
    const int count = atspi_action_get_n_actions(action, nullptr);
    // Tries the press-like actions in listed order until one succeeds. With "SetFocus" then
    // "Press", only index 1 runs; if one fails, a later press-like action still gets its turn.
    for (int i = 0; i < count && !done; ++i) {
        const std::string name = takeString(atspi_action_get_action_name(action, i, nullptr));
        if (name == "Press" || name == "press" || name == "click" || name == "Toggle" || name == "toggle")
            done = atspi_action_do_action(action, i, nullptr);
    }
    g_object_unref(action);
    return done;
}

bool AccessibleWindow::setText(const Control& control, const std::string& text, double seconds)
{
    Ref found(find(control, seconds));
    if (!found.object)
        return false;
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(found.object);
    if (!editable)
        return false;
    const bool done = atspi_editable_text_set_text_contents(editable, text.c_str(), nullptr);
    g_object_unref(editable);
    return done;
}

bool AccessibleWindow::focus(const Control& control, double seconds)
{
    Ref found(find(control, seconds));
    if (!found.object)
        return false;
    AtspiComponent* component = atspi_accessible_get_component_iface(found.object);
    if (!component)
        return false;
    const bool done = atspi_component_grab_focus(component, nullptr);
    g_object_unref(component);
    return done;
}

std::optional<std::string> AccessibleWindow::text(const Control& control, double seconds)
{
    Ref found(find(control, seconds));
    if (!found.object)
        return std::nullopt;
    AtspiText* text = atspi_accessible_get_text_iface(found.object);
    if (!text)
        return nameOf(found.object);
    const int length = atspi_text_get_character_count(text, nullptr);
    std::string value = takeString(atspi_text_get_text(text, 0, length, nullptr));
    g_object_unref(text);
    return value;
}

std::optional<bool> AccessibleWindow::isChecked(const Control& control, double seconds)
{
    Ref found(find(control, seconds));
    if (!found.object)
        return std::nullopt;
    // A selected element counts as checked, which covers tabs. The result is none when the control
    // never showed.
    return hasState(found.object, ATSPI_STATE_CHECKED) || hasState(found.object, ATSPI_STATE_SELECTED);
}

std::optional<std::pair<int, int>> AccessibleWindow::centre(const Control& control, double seconds)
{
    Ref found(find(control, seconds));
    if (!found.object)
        return std::nullopt;
    AtspiComponent* component = atspi_accessible_get_component_iface(found.object);
    if (!component)
        return std::nullopt;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    if (!rect)
        return std::nullopt;
    // No size check is made here: x 100 with width 41 gives 100 + 20 = 120, and an empty rectangle
    // gives its corner.
    const std::pair<int, int> point{rect->x + rect->width / 2, rect->y + rect->height / 2};
    g_free(rect);
    return point;
}

std::vector<std::string> AccessibleWindow::describe()
{
    std::vector<std::string> lines;
    Ref root(window());
    // A missing window still yields one line naming the title, so the output is never empty.
    if (!root.object)
        return {"(no window named «" + title_ + "»)"};
    // `visit` always answers false, so the whole tree is walked. Unnamed or hidden elements give
    // no line, and lines carry no indentation.
    search(root.object, [&lines](AtspiAccessible* object) {
        const std::string name = nameOf(object);
        if (!name.empty() && hasState(object, ATSPI_STATE_SHOWING))
            lines.push_back(roleOf(object) + ": " + name);
        return false;
    });
    return lines;
}

} // namespace orvane::e2e
