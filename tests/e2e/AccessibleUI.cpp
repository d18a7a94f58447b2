/*
 * Wraps AT-SPI objects in `AccessibleElement`, a value type in which each copy holds one
 * reference, and builds the element queries of the end-to-end tests on it. `application` first
 * raises the library's call timeout through `waitPatiently` and turns the accessible cache off, so
 * every read reaches the application and each poll sees the current state. `find` and `findPrefix`
 * run the depth-first `search` from an element, and `forEachShowing` walks its showing children.
 * `waitFor` and `waitForPrefix` repeat a search through `waitUntilFound` every 100 ms until it
 * matches or the deadline passes.
 */
#include "tests/e2e/AccessibleUI.h"

#include <atspi/atspi.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/atspi/AtspiApplications.h"

namespace orvane::e2e {

namespace {

// Copies and frees an AT-SPI string; null becomes empty.
std::string takeString(gchar* text)
{
    std::string value = text ? text : "";
    g_free(text);
    return value;
}

// Depth-first over the showing part of the tree; stops at the first match.
std::optional<AccessibleElement> search(
    AtspiAccessible* from, const std::function<bool(const AccessibleElement&)>& wanted, int depth)
{
    // The starting element is tested before its children, so `find` can return the very element it
    // was called on.
    AccessibleElement element(from);
    if (wanted(element))
        return element;
    // Past depth 60 the children are not entered, which bounds the walk.
    if (depth > 60)
        return std::nullopt;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(from, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(from, i, &error);
        g_clear_error(&error);
        if (!child)
            continue;
        std::optional<AccessibleElement> found;
        // Children at the top two levels (depth 0 and 1) are entered whether showing or not;
        // deeper, only showing children are. The temporary wrapper takes and drops its own
        // reference.
        if (AccessibleElement(child).isShowing() || depth < 2)
            found = search(child, wanted, depth + 1);
        // A match holds its own reference through `AccessibleElement`, so the child's reference
        // can be dropped before the match is returned.
        g_object_unref(child);
        if (found)
            return found;
    }
    return std::nullopt;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (!states)
        return false;
    const bool has = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return has;
}

std::optional<AccessibleElement> waitUntilFound(
    pid_t pid, double seconds, const std::function<std::optional<AccessibleElement>(const AccessibleElement&)>& find)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        if (auto app = AccessibleUI::application(pid)) {
            // The application is looked up afresh on every round, so a process that joins the bus
            // during the wait is still found.
            if (auto found = find(*app))
                return found;
        }
        // Checked after the attempt, so a zero timeout still tries once.
        if (std::chrono::steady_clock::now() > end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

// Takes a reference of its own. The pointer must not be null, since every member uses it and the
// destructor drops it.
AccessibleElement::AccessibleElement(AtspiAccessible* accessible)
    : accessible_(static_cast<AtspiAccessible*>(g_object_ref(accessible)))
{
}

AccessibleElement::AccessibleElement(const AccessibleElement& other)
    : AccessibleElement(other.accessible_)
{
}

AccessibleElement& AccessibleElement::operator=(const AccessibleElement& other)
{
    // Referencing the new object before dropping the old one keeps self-assignment from releasing
    // the last reference of the object it is about to keep.
    AtspiAccessible* kept = static_cast<AtspiAccessible*>(g_object_ref(other.accessible_));
    g_object_unref(accessible_);
    accessible_ = kept;
    return *this;
}

AccessibleElement::~AccessibleElement()
{
    g_object_unref(accessible_);
}

std::string AccessibleElement::name() const
{
    // Like `description` and `role`, clears and discards any error, and a null string reads as
    // empty.
    GError* error = nullptr;
    std::string name = takeString(atspi_accessible_get_name(accessible_, &error));
    g_clear_error(&error);
    return name;
}

std::string AccessibleElement::description() const
{
    GError* error = nullptr;
    std::string description = takeString(atspi_accessible_get_description(accessible_, &error));
    g_clear_error(&error);
    return description;
}

std::string AccessibleElement::role() const
{
    GError* error = nullptr;
    std::string role = takeString(atspi_accessible_get_role_name(accessible_, &error));
    g_clear_error(&error);
    return role;
}

QRect AccessibleElement::extents() const
{
    AtspiComponent* component = atspi_accessible_get_component_iface(accessible_);
    // An element without the component interface, or whose extents cannot be read, gives a null
    // QRect.
    if (!component)
        return {};
    GError* error = nullptr;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    g_clear_error(&error);
    g_object_unref(component);
    if (!rect)
        return {};
    QRect result(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return result;
}

bool AccessibleElement::isShowing() const
{
    return hasState(accessible_, ATSPI_STATE_SHOWING);
}

bool AccessibleElement::isChecked() const
{
    // A selected element counts as well, so the current tab reads as checked.
    return hasState(accessible_, ATSPI_STATE_CHECKED) || hasState(accessible_, ATSPI_STATE_SELECTED);
}

std::vector<std::string> AccessibleElement::actions() const
{
    std::vector<std::string> names;
    AtspiAction* action = atspi_accessible_get_action_iface(accessible_);
    if (!action)
        return names;
    GError* error = nullptr;
    const gint count = atspi_action_get_n_actions(action, &error);
    g_clear_error(&error);
    // Names are kept in index order, because `doAction` uses a name's position as the action's
    // index.
    for (gint i = 0; i < count; ++i) {
        names.push_back(takeString(atspi_action_get_action_name(action, i, &error)));
        g_clear_error(&error);
    }
    g_object_unref(action);
    return names;
}

bool AccessibleElement::doAction(const std::string& name) const
{
    // Runs the first action with exactly this name, using its position in `actions()` as the
    // index. The action interface is fetched again for the call.
    const auto names = actions();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != name)
            continue;
        AtspiAction* action = atspi_accessible_get_action_iface(accessible_);
        GError* error = nullptr;
        const bool done = action && atspi_action_do_action(action, static_cast<gint>(i), &error);
        g_clear_error(&error);
        if (action)
            g_object_unref(action);
        return done;
    }
    return false;
}

bool AccessibleElement::press() const
{
    // Takes the first press-like name in the element's own order: with "SetFocus" then "Press" it
    // runs "Press" at index 1. Only that one is tried, so if it fails the result is false.
    for (const std::string& action : actions())
        if (action == "Press" || action == "press" || action == "click" || action == "Toggle" || action == "toggle")
            return doAction(action);
    return false;
}

bool AccessibleElement::focus() const
{
    AtspiComponent* component = atspi_accessible_get_component_iface(accessible_);
    if (!component)
        return false;
    GError* error = nullptr;
    const bool done = atspi_component_grab_focus(component, &error);
    g_clear_error(&error);
    g_object_unref(component);
    return done;
}

bool AccessibleElement::isFocused() const
{
    return hasState(accessible_, ATSPI_STATE_FOCUSED);
}

std::string AccessibleElement::text() const
{
    // Elements without the text interface fall back to their accessible name.
    AtspiText* text = atspi_accessible_get_text_iface(accessible_);
    if (!text)
        return name();
    GError* error = nullptr;
    const gint length = atspi_text_get_character_count(text, &error);
    g_clear_error(&error);
    // Reads the whole text, from offset 0 up to the character count.
    std::string value = takeString(atspi_text_get_text(text, 0, length, &error));
    g_clear_error(&error);
    g_object_unref(text);
    return value;
}

bool AccessibleElement::setText(const std::string& text) const
{
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(accessible_);
    if (!editable)
        return false;
    GError* error = nullptr;
    const bool done = atspi_editable_text_set_text_contents(editable, text.c_str(), &error);
    g_clear_error(&error);
    g_object_unref(editable);
    return done;
}

std::vector<AccessibleElement> AccessibleElement::children() const
{
    std::vector<AccessibleElement> list;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(accessible_, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible_, i, &error);
        g_clear_error(&error);
        if (!child)
            continue;
        // The wrapper takes its own reference, so the one from the lookup is dropped right after.
        // Children that fail to load are skipped.
        list.emplace_back(child);
        g_object_unref(child);
    }
    return list;
}

bool AccessibleElement::forEachShowing(const std::function<bool(const AccessibleElement&)>& visit) const
{
    // The recursive lambda is held in a std::function so it can call itself. This element is never
    // passed to `visit`, only its descendants.
    std::function<bool(const AccessibleElement&, int)> walk = [&](const AccessibleElement& at, int depth) {
        // Beyond depth 40 nothing more is visited.
        if (depth > 40)
            return false;
        for (const AccessibleElement& child : at.children())
            if (child.isShowing() && (visit(child) || walk(child, depth + 1)))
                return true;
        return false;
    };
    return walk(*this, 0);
}

std::optional<AccessibleElement> AccessibleElement::find(const std::string& name, const std::string& role) const
{
    return search(accessible_, [&](const AccessibleElement& e) {
        // An empty role accepts any role.
        return e.name() == name && (role.empty() || e.role() == role);
    }, 0);
}

std::optional<AccessibleElement> AccessibleElement::findPrefix(const std::string& prefix, const std::string& role) const
{
    return search(accessible_, [&](const AccessibleElement& e) {
        return e.name().starts_with(prefix) && (role.empty() || e.role() == role);
    }, 0);
}

std::string AccessibleElement::describe() const
{
    std::string text;
    std::function<void(AtspiAccessible*, int)> walk = [&](AtspiAccessible* at, int depth) {
        const AccessibleElement element(at);
        // The first three levels (depths 0 to 2) are listed whether showing or not. Deeper, a
        // hidden element and its subtree are left out.
        if (depth > 2 && !element.isShowing())
            return;
        // Indents by two spaces per level, so an element at depth 3 starts with six spaces.
        text += std::string(static_cast<std::size_t>(depth) * 2, ' ') + element.role() + ": " + element.name() + "\n";
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(at, &error);
        g_clear_error(&error);
        // Children are listed only while the depth is under 40.
        for (gint i = 0; i < count && depth < 40; ++i) {
            AtspiAccessible* child = atspi_accessible_get_child_at_index(at, i, &error);
            g_clear_error(&error);
            if (child) {
                walk(child, depth + 1);
                g_object_unref(child);
            }
        }
    };
    walk(accessible_, 0);
    return text;
}

namespace AccessibleUI {

void waitPatiently()
{
    // Runs on every lookup; atspi_init returns early once the library is already set up.
    atspi_init();
    // No grace for applications that have just started: the limit holds from the start.
    atspi_set_timeout(60'000, -1);
}

std::optional<AccessibleElement> application(pid_t pid)
{
    waitPatiently();
    AtspiAccessible* app = AtspiApplications::find(pid);
    if (!app)
        return std::nullopt;
    // Turns the cache off for this application, so names and states are read live on each call and
    // polls see changes.
    atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
    std::optional<AccessibleElement> found(std::in_place, app);
    // The element now holds its own reference, so the one returned by the lookup is dropped.
    g_object_unref(app);
    return found;
}

std::optional<AccessibleElement> waitFor(pid_t pid, const std::string& name, const std::string& role, double seconds)
{
    return waitUntilFound(pid, seconds, [&](const AccessibleElement& app) { return app.find(name, role); });
}

std::optional<AccessibleElement> waitForPrefix(
    pid_t pid, const std::string& prefix, const std::string& role, double seconds)
{
    return waitUntilFound(pid, seconds, [&](const AccessibleElement& app) { return app.findPrefix(prefix, role); });
}

std::optional<AccessibleElement> topLevel(pid_t pid, const std::string& name, const std::string& role)
{
    const auto app = application(pid);
    if (!app)
        return std::nullopt;
    // Only the application's direct children are compared, showing or not, by exact name.
    for (const AccessibleElement& window : app->children())
        if (window.name() == name && (role.empty() || window.role() == role))
            return window;
    return std::nullopt;
}

} // namespace AccessibleUI
} // namespace orvane::e2e
