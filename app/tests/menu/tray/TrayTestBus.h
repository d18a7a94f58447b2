#pragma once

// What the tray test starts besides the X server: a private D-Bus session
// (no service activation, so nothing else starts on it) and the tray host.
// DBUS_SESSION_BUS_ADDRESS of this process points at it while it runs.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

#include "kit/tests/support/HeadlessDesktop.h"

namespace orvane::menu::test {

class TrayTestBus {
public:
    explicit TrayTestBus(const orvane::test::HeadlessDesktop& desktop);
    ~TrayTestBus();
    TrayTestBus(const TrayTestBus&) = delete;
    TrayTestBus& operator=(const TrayTestBus&) = delete;

    const std::string& address() const { return address_; }
    // Starts the tray host and waits until it owns the watcher's name.
    void startHost();
    // The next line of the host that starts with `prefix`.
    std::optional<std::string> waitForHost(const std::string& prefix, std::chrono::milliseconds limit);

private:
    const orvane::test::HeadlessDesktop& desktop_;
    std::string address_;
    pid_t bus_ = -1;
    pid_t host_ = -1;
    int hostOut_ = -1;
    std::string pending_;
};

} // namespace orvane::menu::test
