#pragma once

// A window of the application under test as a screen reader sees it over the
// accessibility bus: controls found by their accessible name (and role),
// pressed, toggled and typed into, their text and states read. Every lookup
// reads the tree afresh (the application changes it as the user goes) and
// waits until the control shows up, within a limit.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

namespace orvane::e2e {

class AccessibleWindow {
public:
    // The top-level window of process `pid` whose name contains `title`.
    AccessibleWindow(pid_t pid, std::string title);

    // Waits until the window is there.
    bool waitUntilShown(double seconds = 20);
    // Whether the window exists now.
    bool isShown();

    // One control, found by its exact accessible name and, when given, its
    // role name ("push button", "check box", "text", "page tab", …).
    struct Control {
        std::string name;
        std::string role;
        friend bool operator==(const Control&, const Control&) = default;
    };
    // Waits until a showing control with this name (and role) exists.
    bool waitFor(const Control& control, double seconds = 10);
    // Waits until no showing control has this name (and role).
    bool waitUntilGone(const Control& control, double seconds = 10);
    // Runs the control's press or toggle action as a screen reader does.
    bool press(const Control& control, double seconds = 10);
    // Replaces an editable text's content.
    bool setText(const Control& control, const std::string& text, double seconds = 10);
    // Gives the control the keyboard focus.
    bool focus(const Control& control, double seconds = 10);
    std::optional<std::string> text(const Control& control, double seconds = 10);
    // Whether the control is checked (switch, check box, radio) or selected (tab).
    std::optional<bool> isChecked(const Control& control, double seconds = 10);
    // The control's centre on the screen, for a click with the pointer.
    std::optional<std::pair<int, int>> centre(const Control& control, double seconds = 10);
    // Every showing control's "role: name", for a failure message.
    std::vector<std::string> describe();

private:
    AtspiAccessible* window();
    AtspiAccessible* find(const Control& control, double seconds);

    pid_t pid_;
    std::string title_;
};

} // namespace orvane::e2e
