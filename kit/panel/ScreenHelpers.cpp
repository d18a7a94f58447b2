/*
 * Picks a screen for a floating window. The window-manager lookup feeds window and screen
 * rectangles into screenIndex, and every path that finds nothing falls back to the screen under
 * the mouse.
 */
#include "kit/panel/ScreenHelpers.h"

#include "kit/panel/Ewmh.h"

#include <QCursor>
#include <QGuiApplication>

namespace orvane::kit::ScreenHelpers {

QScreen* underMouse()
{
    const QPoint mouse = QCursor::pos();
    for (QScreen* screen : QGuiApplication::screens()) {
        // Screen geometry and QCursor::pos share global coordinates; the first screen that
        // contains the pointer wins.
        if (screen->geometry().contains(mouse))
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

QScreen* withFrontmostWindow()
{
    auto app = Ewmh::frontmostApplication();
    if (!app)
        return underMouse();
    std::vector<QRect> windows;
    // The windows keep their front-to-back order, so the front window is tried first.
    for (const auto& window : app->windows)
        windows.push_back(window.frame);
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QRect> frames;
    for (QScreen* screen : screens)
        frames.push_back(screen->geometry());
    // The index points into `screens` because `frames` was built from it in the same order.
    if (auto index = screenIndex(windows, frames))
        return screens.at(static_cast<qsizetype>(*index));
    return underMouse();
}

std::optional<std::size_t> screenIndex(const std::vector<QRect>& windowBounds, const std::vector<QRect>& screens)
{
    if (screens.empty())
        return std::nullopt;
    for (const QRect& window : windowBounds) {
        if (window.width() <= 100 || window.height() <= 100)
            continue;
        // Example: a 240 by 200 window at (1800, 0) has its centre at (1920, 100). A screen
        // starting at x 1920 holds that centre, and a screen ending there does not.
        const double x = window.x() + window.width() * 0.5;
        const double y = window.y() + window.height() * 0.5;
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const QRect& s = screens[i];
            if (x >= s.x() && x < s.x() + s.width() && y >= s.y() && y < s.y() + s.height())
                return i;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace orvane::kit::ScreenHelpers
