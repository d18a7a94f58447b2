/*
 * Fakes a vertical left-button drag on an X display through XTest, and finds where the client area
 * of a managed window, picked by process id and title, begins on the screen. pointerDrag opens its
 * own display connection, moves the pointer to the start, presses, moves in 3-point steps, pauses,
 * runs the optional callback and releases. windowOrigin walks the root window's _NET_CLIENT_LIST,
 * keeps the first window whose _NET_WM_PID and _NET_WM_NAME both match, and translates its corner
 * into root coordinates. The two functions share no state: each opens and closes its own
 * connection.
 */
#include "tests/e2e/PointerDrag.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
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
    // A screen of -1 makes XTest move the pointer on the current screen.
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    // Only whole steps are taken, so the pointer can stop short of dy: for dy = -10 it visits y-3,
    // y-6 and y-9, then -12 passes 10 and the loop ends. For dy = 0 no motion is sent, and the
    // press and release land on the same point.
    const int step = dy < 0 ? -3 : 3;
    for (int moved = step; std::abs(moved) <= std::abs(dy); moved += step) {
        XTestFakeMotionEvent(d, -1, x, y + moved, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    // The button is released wherever the last step left the pointer, after this pause and the
    // callback.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (beforeRelease)
        beforeRelease();
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

namespace {

std::string windowTitle(Display* d, Window w)
{
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // Up to 1024 32-bit units of a UTF8_STRING value are read; if the property is missing or of
    // another type, the title stays empty.
    if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return title;
}

long cardinal(Display* d, Window w, const char* property)
{
    Atom atom = XInternAtom(d, property, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    // Xlib hands format-32 items back as longs, hence the unsigned long read; the result stays -1
    // if the property is missing, of another type or not a single value, so such a window matches
    // no real pid.
    if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
        && data && count == 1)
        value = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return value;
}

} // namespace

std::optional<std::pair<int, int>> windowOrigin(const std::string& display, int pid, const std::string& title)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return std::nullopt;
    const Window root = DefaultRootWindow(d);
    Atom list = XInternAtom(d, "_NET_CLIENT_LIST", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::pair<int, int>> origin;
    // Up to 4096 window ids are read; with format 32, Xlib stores each one as a Window.
    if (XGetWindowProperty(d, root, list, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success
        && data) {
        const auto* windows = reinterpret_cast<Window*>(data);
        // The search stops at the first window whose pid and title both match.
        for (unsigned long i = 0; i < count && !origin; ++i) {
            if (cardinal(d, windows[i], "_NET_WM_PID") != pid || windowTitle(d, windows[i]) != title)
                continue;
            int x = 0, y = 0;
            Window child = 0;
            // Translating the window's (0, 0) into the root's coordinates gives the client area's
            // corner, not the window manager's frame.
            if (XTranslateCoordinates(d, windows[i], root, 0, 0, &x, &y, &child))
                origin = std::make_pair(x, y);
        }
    }
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return origin;
}

} // namespace orvane::e2e
