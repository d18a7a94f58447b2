#include "platform/x11/X11KeySender.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <vector>

#include "platform/x11/X11Keys.h"

namespace orvane {

namespace {

Display* asDisplay(void* p)
{
    return static_cast<Display*>(p);
}

} // namespace

X11KeySender::X11KeySender(std::shared_ptr<OwnKeyLedger> ledger, std::string displayName)
    : ledger_(std::move(ledger))
    , displayName_(std::move(displayName))
{
}

X11KeySender::~X11KeySender()
{
    if (display_)
        XCloseDisplay(asDisplay(display_));
}

bool X11KeySender::open() const
{
    if (display_)
        return hasXTest_;
    display_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
    if (!display_)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = XTestQueryExtension(asDisplay(display_), &event, &error, &major, &minor);
    return hasXTest_;
}

bool X11KeySender::canPost() const
{
    return open();
}

void X11KeySender::send(unsigned xKeyCode, bool press)
{
    ledger_->expect(xKeyCode, press);
    XTestFakeKeyEvent(asDisplay(display_), xKeyCode, press ? True : False, CurrentTime);
}

bool X11KeySender::post(std::uint16_t keyCode, std::uint64_t modifiers)
{
    const std::optional<unsigned> key = X11Keys::xKeyCode(keyCode);
    if (!key || !open())
        return false;
    std::vector<unsigned> held;
    for (std::uint64_t family : {0x40000ull, 0x20000ull, 0x80000ull, 0x100000ull})
        if (modifiers & family)
            held.push_back(X11Keys::postingModifier(family));
    for (unsigned m : held)
        send(m, true);
    send(*key, true);
    send(*key, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        send(*it, false);
    XSync(asDisplay(display_), False);
    return true;
}

} // namespace orvane
