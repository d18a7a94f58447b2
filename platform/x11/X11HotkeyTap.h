#pragma once

// The hotkey tap on X11. Every key of the session is observed through
// XInput2 raw events (lone modifiers and hold times included; raw events
// never auto-repeat). The combinations the handler may swallow are grabbed
// synchronously on the root window with every Caps Lock and Num Lock
// variant: the keyboard waits while the handler decides, then the press is
// either kept (swallowed, its release with it) or replayed to the focused
// window as if nothing had grabbed it. While a kept press holds the grab, X
// sends no raw events of that key: its release comes as the grab's own
// release event. Keys this process posted itself are recognised through the
// shared ledger and always pass. Every event carries the X server's time, so
// a handler that reads it late still knows how long a key was held.
//
// Runs on the thread that calls dispatchPending(), normally the main thread
// when fileDescriptor() becomes readable; the descriptor handler says when
// there is a new descriptor to watch (after a connection or a reconnection)
// and when a lost one must no longer be watched.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/HotkeyTap.h"
#include "platform/KeyboardHold.h"
#include "platform/x11/OwnKeyLedger.h"

namespace orvane {

class X11HotkeyTap final : public HotkeyTap, public KeyboardHold {
public:
    // An empty display name means $DISPLAY.
    explicit X11HotkeyTap(std::shared_ptr<OwnKeyLedger> ledger, std::string displayName = {});
    ~X11HotkeyTap() override;
    X11HotkeyTap(const X11HotkeyTap&) = delete;
    X11HotkeyTap& operator=(const X11HotkeyTap&) = delete;

    bool isTrusted() const override;
    bool create(Handler handler, DisabledHandler onDisabled) override;
    bool exists() const override { return created_; }
    bool isEnabled() const override;
    void enable() override;
    void setCombos(std::vector<KeyCombo> combos) override;

    bool held() const override { return !kept_.empty(); }
    void whenFree(std::function<void()> then) override;

    // The connection's descriptor to watch for input; -1 while not connected.
    int fileDescriptor() const;
    // Handles every event waiting on the connection.
    void dispatchPending();
    // Called with fileDescriptor() each time it changes: a new connection's
    // descriptor, or -1 once a lost connection is noticed or closed; never
    // from the destructor.
    void onDescriptorChange(std::function<void(int)> handler);

private:
    struct Connection;
    bool connect();
    void disconnect();
    void reportDescriptor();
    void regrab();
    void handleRaw(bool press, unsigned keyCode, int sourceDevice, double time);
    void handleGrabbedPress(unsigned keyCode, unsigned state, unsigned long time);
    void handleGrabbedRelease(unsigned keyCode, unsigned long time);
    // The server's millisecond time in seconds, continued past its 32-bit wrap.
    double seconds(unsigned long serverTime);
    std::uint64_t flags() const;
    bool isGrabbed(unsigned keyCode, std::uint64_t familyFlags) const;
    // Forgets a kept key; runs the waiters once none is left.
    void release(unsigned keyCode);
    void releaseAll();

    std::shared_ptr<OwnKeyLedger> ledger_;
    std::string displayName_;
    std::unique_ptr<Connection> connection_;
    bool created_ = false;
    Handler handler_;
    DisabledHandler onDisabled_;
    std::vector<KeyCombo> combos_;
    std::function<void(int)> onDescriptor_;
    int reportedDescriptor_ = -1;
    std::set<unsigned> down_;           // keys down as raw events tell
    std::set<unsigned> grabbedDown_;    // keys whose grabbed press was seen and not yet released
    std::set<unsigned> releasedByGrab_; // released through the grab; a raw release after it is the same one
    std::set<unsigned> kept_;           // kept presses whose grab holds the keyboard
    std::vector<std::function<void()>> whenFree_;
    std::uint64_t lastServerTime_ = 0;
    std::uint64_t serverTimeWraps_ = 0;
};

} // namespace orvane
