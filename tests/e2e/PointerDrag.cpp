#include "tests/e2e/PointerDrag.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace orvane::e2e {

bool pointerDrag(const std::string& display, int x, int y, int dy, const std::function<void()>& beforeRelease)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    const int step = dy < 0 ? -3 : 3;
    for (int moved = step; std::abs(moved) <= std::abs(dy); moved += step) {
        XTestFakeMotionEvent(d, -1, x, y + moved, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (beforeRelease)
        beforeRelease();
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

} // namespace orvane::e2e
