#pragma once

// The hotkey tap on X11. Every key of the session is observed through
// XInput2 raw events (lone modifiers and hold times included; raw events
// never auto-repeat). The combinations the handler may swallow are grabbed
// synchronously on the root window with every Caps Lock and Num Lock
// variant: the keyboard waits while the handler decides, then the press is
// either kept (swallowed, its release with it) or replayed to the focused
// window as if nothing had grabbed it. Keys this process posted itself are
// recognised through the shared ledger and always pass.
//
// Runs on the thread that calls dispatchPending(), normally the main thread
// when fileDescriptor() becomes readable.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/HotkeyTap.h"
#include "platform/x11/OwnKeyLedger.h"

namespace orvane {

class X11HotkeyTap final : public HotkeyTap {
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

    // The connection's descriptor to watch for input; -1 while not connected.
    int fileDescriptor() const;
    // Handles every event waiting on the connection.
    void dispatchPending();

private:
    struct Connection;
    bool connect();
    void disconnect();
    void regrab();
    void handleRaw(bool press, unsigned keyCode, int sourceDevice);
    void handleGrabbedPress(unsigned keyCode, unsigned state, unsigned long time);
    std::uint64_t flags() const;
    bool isGrabbed(unsigned keyCode, std::uint64_t familyFlags) const;

    std::shared_ptr<OwnKeyLedger> ledger_;
    std::string displayName_;
    std::unique_ptr<Connection> connection_;
    bool created_ = false;
    Handler handler_;
    DisabledHandler onDisabled_;
    std::vector<KeyCombo> combos_;
    std::set<unsigned> down_;        // keys down as raw events tell
    std::set<unsigned> grabbedDown_; // keys whose grabbed press was seen and not yet released
};

} // namespace orvane
