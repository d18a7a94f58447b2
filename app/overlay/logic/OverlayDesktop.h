#pragma once

// What the overlay controller needs of the desktop: the floating panel that
// carries the pill, the screens, the mouse and the active workspace. All
// geometry is in screen space (origin at the bottom-left of the primary
// screen, y up); the Qt back-end flips from and to its own y-down space.

#include "app/overlay/logic/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::overlay {

class OverlayModel;

// One floating, non-activating panel with the pill's view in it.
class OverlayPanel {
public:
    virtual ~OverlayPanel() = default;

    virtual Rect frame() const = 0;
    // Moves and sizes the panel, displayed at once.
    virtual void setFrame(const Rect& frame) = 0;
    // The view's ideal size, its 16-point margin included.
    virtual Size fittingSize() const = 0;
    // Brings a pending layout of the view up to date.
    virtual void layoutIfNeeded() = 0;
    // Called after every change of the view's ideal size.
    virtual void setSizeChangeHandler(std::function<void()> handler) = 0;

    virtual double alpha() const = 0;
    virtual void setAlpha(double alpha) = 0;
    // Animates the alpha to 1 over the given seconds.
    virtual void fadeIn(double seconds) = 0;

    // Shows the panel above other windows without activating the application.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isOnActiveWorkspace() const = 0;
    // False when the system reports the panel as covered by other windows.
    virtual bool isExposed() const = 0;
    virtual bool isOnScreen() const = 0;
    virtual unsigned long windowNumber() const = 0;
    virtual int level() const = 0;

    virtual bool ignoresMouse() const = 0;
    virtual void setIgnoresMouse(bool ignores) = 0;
};

class OverlayDesktop {
public:
    struct Screen {
        Rect frame;
        // Without panels and docks.
        Rect visibleFrame;
    };
    enum class MonitorScope { global, local };
    using MonitorId = int;

    virtual ~OverlayDesktop() = default;

    // Every screen, the primary first.
    virtual std::vector<Screen> screens() const = 0;
    // The visible frame of the screen with the frontmost application's first
    // window larger than 100 × 100, else the screen under the mouse.
    virtual std::optional<Rect> frontmostWindowScreen() const = 0;
    virtual Point mouseLocation() const = 0;

    // A new panel (frame 0, 0, 240 × 40; the status level; not focusable, not
    // clickable, no shadow, on every workspace) showing the model.
    virtual std::unique_ptr<OverlayPanel> makePanel(OverlayModel& model) = 0;

    // Calls `moved` on the main thread for each mouse move or left drag; none
    // when the system refuses the monitor.
    virtual std::optional<MonitorId> addMouseMonitor(MonitorScope scope, std::function<void()> moved) = 0;
    virtual void removeMouseMonitor(MonitorId id) = 0;

    // Calls `changed` on the main thread whenever the active workspace changes.
    virtual void observeActiveWorkspace(std::function<void()> changed) = 0;
};

} // namespace orvane::overlay
