/*
 * Checks what the application's overlay shows by drawing the card itself and comparing. It draws
 * the expected card with the application's own OverlayView, inside one QApplication made on first
 * use. It finds the process's overlay by walking the X window tree for viewable windows whose
 * _NET_WM_PID matches, and keeps the largest. It grabs that area from the root window and compares
 * only pixels well inside the drawn card's mask, with a per-channel tolerance. isShownBy polls
 * that difference, and retryButton maps the drawn retry rectangle onto the screen. endDrawing
 * deletes the QApplication, and the next draw makes a new one.
 */
#include "tests/e2e/OverlayCard.h"

#include <QApplication>
#include <QPixmap>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/overlay/OverlayView.h"
#include "app/overlay/logic/OverlayModel.h"
#include "platform/tests/audio/ChildProcess.h"

// After Qt: Xlib defines macros that clash with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvane::e2e {

namespace {

// Made by startApplication and deleted only by endDrawing.
QApplication* drawingApplication = nullptr;

void startApplication()
{
    if (drawingApplication)
        return;
    // These are static because QApplication keeps references to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "orvane-e2e-cards";
    static char* argv[] = {name, nullptr};
    drawingApplication = new QApplication(argc, argv);
}

// What the application's view draws for a card at a given size.
struct Drawn {
    QImage image;
    QRegion shape;
    std::optional<QRectF> retry;
};

Drawn draw(const std::string& message, bool canRetry, QSize size)
{
    startApplication();
    overlay::OverlayModel model([] { return 0.0; });
    model.setMessage(message);
    model.setCanRetry(canRetry);
    model.setPhase(overlay::OverlayModel::Phase::error);
    overlay::OverlayView view(model);
    view.resize(size);
    // No compositor on the test desktop: opaque, cut to the card's shape.
    view.setTranslucent(false);
    // The image is converted to RGB32, the same format the screen grab is read in, so pixels
    // compare directly.
    return {view.grab().toImage().convertToFormat(QImage::Format_RGB32), view.mask(),
        view.controlRect(overlay::OverlayView::Control::retry)};
}

std::optional<long> cardinal(Display* d, Window window, const char* property)
{
    // With only_if_exists set, an atom that was never interned gives None, and so no value.
    const Atom atom = XInternAtom(d, property, True);
    if (atom == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // This asks for one CARDINAL item. Xlib hands back 32-bit items as longs, which is why the
    // value is read as a long.
    if (XGetWindowProperty(d, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success
        || !data)
        return std::nullopt;
    std::optional<long> value;
    // Any answer other than exactly one 32-bit item leaves the value empty.
    if (count == 1 && format == 32)
        value = *reinterpret_cast<long*>(data);
    XFree(data);
    return value;
}

// The viewable windows of a process, with their places on the screen.
void collect(Display* d, Window window, pid_t pid, std::vector<QRect>& found)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable
        && cardinal(d, window, "_NET_WM_PID") == pid) {
        int x = 0, y = 0;
        Window child = 0;
        // The attributes give a place relative to the parent, so the origin is translated into
        // root coordinates.
        XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        found.emplace_back(x, y, attributes.width, attributes.height);
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Every window's children are walked, matched or not, because a matching window can sit below
    // ones that don't match.
    if (!XQueryTree(d, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        collect(d, children[i], pid, found);
    if (children)
        XFree(children);
}

// Windows come and go while the tree is walked: their errors are expected.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

// Whether the point lies inside the shape with a margin of `inset` pixels
// (edges are where the screen may show what lies below the window).
bool wellInside(const QRegion& shape, int x, int y, int inset)
{
    // Five points must lie in the shape: the point itself and its four diagonal neighbours at
    // `inset`. With inset 2, (10,10) also checks (8,8), (12,12), (8,12) and (12,8).
    return shape.contains(QPoint(x, y)) && shape.contains(QPoint(x - inset, y - inset))
        && shape.contains(QPoint(x + inset, y + inset)) && shape.contains(QPoint(x - inset, y + inset))
        && shape.contains(QPoint(x + inset, y - inset));
}

} // namespace

OverlayCard::OverlayCard(std::string message, bool canRetry)
    : message_(std::move(message))
    , canRetry_(canRetry)
{
}

OverlayCard OverlayCard::error(const std::string& message, bool canRetry)
{
    return OverlayCard(message, canRetry);
}

std::optional<QRect> OverlayCard::overlayWindow(pid_t pid)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return std::nullopt;
    std::vector<QRect> found;
    // Errors are ignored during the walk. XSync runs before the old handler returns, so errors
    // from queued requests still reach ignoreError.
    const auto previous = XSetErrorHandler(ignoreError);
    collect(d, DefaultRootWindow(d), pid, found);
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    if (found.empty())
        return std::nullopt;
    // The window with the largest area wins; on a tie, max_element keeps the first one.
    return *std::max_element(found.begin(), found.end(),
        [](const QRect& a, const QRect& b) { return a.width() * a.height() < b.width() * b.height(); });
}

QImage OverlayCard::screen(const QRect& area)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    QImage image;
    // An area off the screen is an error, answered with no image.
    const auto previous = XSetErrorHandler(ignoreError);
    if (XImage* shot = XGetImage(d, DefaultRootWindow(d), area.x(), area.y(), static_cast<unsigned>(area.width()),
            static_cast<unsigned>(area.height()), AllPlanes, ZPixmap)) {
        // Only 32-bit pixels are read; any other depth leaves the image empty. The copy is needed
        // because XDestroyImage frees the pixel data.
        if (shot->bits_per_pixel == 32)
            image = QImage(reinterpret_cast<const uchar*>(shot->data), shot->width, shot->height, shot->bytes_per_line,
                QImage::Format_RGB32)
                        .copy();
        XDestroyImage(shot);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return image;
}

double OverlayCard::differenceFrom(pid_t pid) const
{
    const auto window = overlayWindow(pid);
    // A missing window counts as entirely different.
    if (!window)
        return 1.0;
    const Drawn drawn = draw(message_, canRetry_, window->size());
    const QImage shown = screen(*window);
    // A window whose size differs from the drawn card, for example while it is resizing, counts as
    // entirely different.
    if (shown.size() != drawn.image.size())
        return 1.0;
    long compared = 0, different = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // Only pixels at least 2 px inside the mask are compared, leaving the edges out.
            if (!wellInside(drawn.shape, x, y, 2))
                continue;
            ++compared;
            const QRgb a = shown.pixel(x, y), b = drawn.image.pixel(x, y);
            // A pixel differs when any channel is more than 40 of 255 apart. (100,100,100) against
            // (130,150,100) differs because green is 50 apart.
            if (std::abs(qRed(a) - qRed(b)) > 40 || std::abs(qGreen(a) - qGreen(b)) > 40
                || std::abs(qBlue(a) - qBlue(b)) > 40)
                ++different;
        }
    // When no pixel was compared, the result is 1.0 instead of a division by zero.
    return compared > 0 ? static_cast<double>(different) / static_cast<double>(compared) : 1.0;
}

bool OverlayCard::isShownBy(pid_t pid, double seconds) const
{
    // 0.005 means fewer than one pixel in 200 may differ.
    return test::waitUntil(seconds, [&] { return differenceFrom(pid) < 0.005; });
}

std::optional<QPoint> OverlayCard::retryButton(pid_t pid) const
{
    const auto window = overlayWindow(pid);
    if (!window)
        return std::nullopt;
    const Drawn drawn = draw(message_, canRetry_, window->size());
    if (!drawn.retry)
        return std::nullopt;
    // For a window at (100,200) and a retry centre at (30.4,12.6), toPoint rounds to (30,13),
    // which gives (130,213).
    return window->topLeft() + drawn.retry->center().toPoint();
}

void OverlayCard::startDrawing()
{
    startApplication();
}

void OverlayCard::endDrawing()
{
    delete drawingApplication;
    drawingApplication = nullptr;
}

} // namespace orvane::e2e
