/*
 * Gives a snapshot view of an application's showing accessible elements, built on
 * `AccessibleElement`. `elements` flattens every showing element into plain `AccessibleNode`
 * values, and `find` and `waitFor` work on those snapshots. `press` and `focus` instead keep a
 * live element from `first`, which polls until a showing element with the role and name prefix
 * appears, and act on it once.
 */
#include "tests/e2e/AccessibleTree.h"

#include <chrono>
#include <thread>

#include "tests/e2e/AccessibleUI.h"

namespace orvane::e2e::AccessibleTree {

namespace {

AccessibleNode nodeOf(const AccessibleElement& element)
{
    const QRect place = element.extents();
    // Always marks the node as showing, because it is only reached from `forEachShowing`, which
    // hands over showing elements only.
    return {element.role(), element.name(), place.x(), place.y(), place.width(), place.height(), true};
}

// The first showing element with the role and name prefix, waited for up to `seconds`.
std::optional<AccessibleElement> first(pid_t pid, const std::string& role, const std::string& prefix, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        std::optional<AccessibleElement> found;
        if (const auto app = AccessibleUI::application(pid)) {
            // Returning true stops the walk at the first match in depth-first order.
            app->forEachShowing([&](const AccessibleElement& element) {
                if (element.role() != role || !element.name().starts_with(prefix))
                    return false;
                found = element;
                return true;
            });
        }
        // Checked after an attempt, so even with zero seconds the tree is read once.
        if (found || std::chrono::steady_clock::now() > end)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

std::vector<AccessibleNode> elements(pid_t pid)
{
    std::vector<AccessibleNode> out;
    if (const auto app = AccessibleUI::application(pid)) {
        app->forEachShowing([&out](const AccessibleElement& element) {
            out.push_back(nodeOf(element));
            // Returning false keeps the walk going so that every showing element is collected.
            return false;
        });
    }
    return out;
}

std::optional<AccessibleNode> find(pid_t pid, const std::string& role, const std::string& prefix)
{
    // An empty prefix matches any name with the role.
    for (const auto& node : elements(pid))
        if (node.role == role && node.name.starts_with(prefix))
            return node;
    return std::nullopt;
}

bool waitFor(pid_t pid, const std::function<bool(const std::vector<AccessibleNode>&)>& found, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The deadline is checked before each attempt. With zero or negative seconds `found` is never
    // called and the result is false.
    while (std::chrono::steady_clock::now() < end) {
        if (found(elements(pid)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Each acts once: a second press of a button that did its work late would do it twice.
bool press(pid_t pid, const std::string& role, const std::string& prefix, double seconds)
{
    const auto element = first(pid, role, prefix, seconds);
    return element && element->doAction("Press");
}

bool focus(pid_t pid, const std::string& role, const std::string& prefix, double seconds)
{
    const auto element = first(pid, role, prefix, seconds);
    return element && element->focus();
}

} // namespace orvane::e2e::AccessibleTree
