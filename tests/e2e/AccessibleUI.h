#pragma once

// A window of the application under test as a screen reader sees it over
// AT-SPI: elements found by their accessible name (and role), their place on
// the screen for XTest, and their actions ("Press", "Toggle", …) called as a
// screen reader calls them.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QRect>

typedef struct _AtspiAccessible AtspiAccessible;

namespace orvane::e2e {

class AccessibleElement {
public:
    explicit AccessibleElement(AtspiAccessible* accessible); // takes a reference of its own
    ~AccessibleElement();
    AccessibleElement(const AccessibleElement& other);
    AccessibleElement& operator=(const AccessibleElement& other);

    std::string name() const;
    std::string description() const;
    std::string role() const;
    // The element's rectangle in screen coordinates.
    QRect extents() const;
    bool isShowing() const;
    // The names of the element's actions.
    std::vector<std::string> actions() const;
    // Calls the action with this name; false when it has none or it failed.
    bool doAction(const std::string& action) const;
    // Runs the element's press or toggle action, as a screen reader does
    // (Qt lists "SetFocus" before them for a focusable element).
    bool press() const;
    // Gives the element the keyboard focus.
    bool focus() const;
    // Whether the element has the keyboard focus now.
    bool isFocused() const;
    // A text element's content; any other element's name.
    std::string text() const;
    // Replaces an editable text's content; false when the element takes none.
    bool setText(const std::string& text) const;
    // Checked (switch, check box, radio button) or selected (tab).
    bool isChecked() const;
    // The element's children, showing or not.
    std::vector<AccessibleElement> children() const;
    // Calls `visit` for every showing element under this one, depth first,
    // going into showing elements only; stops as soon as `visit` says true.
    bool forEachShowing(const std::function<bool(const AccessibleElement&)>& visit) const;
    // The first showing element under this one (this one included) whose
    // name is `name` and, when given, whose role is `role`.
    std::optional<AccessibleElement> find(const std::string& name, const std::string& role = {}) const;
    // The first showing element whose name starts with `prefix`.
    std::optional<AccessibleElement> findPrefix(const std::string& prefix, const std::string& role = {}) const;

    // Every showing element under this one, a line each ("role: name"),
    // indented by depth: what a failed search had to choose from.
    std::string describe() const;

private:
    AtspiAccessible* accessible_;
};

namespace AccessibleUI {

// Lets every call of this process to an application over the accessibility
// bus wait up to a minute for the answer. An application under test on a
// loaded machine may take seconds to answer (a press that builds a page
// answers when the page is built), while the accessibility library gives up
// after 0.8 s and the application's own accessibility code, when it runs in
// this process, sets a quarter of a second: a call given up early fails
// although the application did what was asked. `application` calls it, so
// every element found through it waits so.
void waitPatiently();
// The application of process `pid` on the accessibility bus.
std::optional<AccessibleElement> application(pid_t pid);
// Waits up to `seconds` for a showing element of `pid` named `name`.
std::optional<AccessibleElement> waitFor(
    pid_t pid, const std::string& name, const std::string& role = {}, double seconds = 60);
std::optional<AccessibleElement> waitForPrefix(
    pid_t pid, const std::string& prefix, const std::string& role = {}, double seconds = 60);
// The top-level element (a window) of `pid` named `name` and, when given,
// whose role is `role`, showing or not.
std::optional<AccessibleElement> topLevel(pid_t pid, const std::string& name, const std::string& role = {});

} // namespace AccessibleUI
} // namespace orvane::e2e
