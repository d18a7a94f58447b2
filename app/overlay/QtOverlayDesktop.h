#pragma once

// The overlay's desktop on Qt (X11): screens and the mouse flipped into the
// controller's y-up screen space, the floating panel with the pill's view,
// mouse monitors and workspace changes.

#include "app/overlay/logic/OverlayDesktop.h"

#include <QPointer>

#include <map>
#include <memory>

class QObject;
class QTimer;

namespace orvane::overlay {

class QtOverlayDesktop final : public OverlayDesktop {
public:
    QtOverlayDesktop();
    ~QtOverlayDesktop() override;

    std::vector<Screen> screens() const override;
    std::optional<Rect> frontmostWindowScreen() const override;
    Point mouseLocation() const override;
    std::unique_ptr<OverlayPanel> makePanel(OverlayModel& model) override;
    std::optional<MonitorId> addMouseMonitor(MonitorScope scope, std::function<void()> moved) override;
    void removeMouseMonitor(MonitorId id) override;
    void observeActiveWorkspace(std::function<void()> changed) override;

    // Between Qt's y-down global space and the y-up screen space.
    static Rect toScreenSpace(const QRect& global);
    static QRect toGlobal(const Rect& screen);

private:
    struct Monitor;
    std::map<MonitorId, std::unique_ptr<Monitor>> monitors_;
    MonitorId nextMonitor_ = 1;
};

} // namespace orvane::overlay
