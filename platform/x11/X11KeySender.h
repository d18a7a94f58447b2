#pragma once

// Posts keys through XTest on a connection of its own. Each posted press and
// release is written into the ledger first, so this process's hotkey tap
// knows them as its own.

#include <memory>
#include <string>

#include "platform/KeySender.h"
#include "platform/x11/OwnKeyLedger.h"

namespace orvane {

class X11KeySender final : public KeySender {
public:
    explicit X11KeySender(std::shared_ptr<OwnKeyLedger> ledger, std::string displayName = {});
    ~X11KeySender() override;
    X11KeySender(const X11KeySender&) = delete;
    X11KeySender& operator=(const X11KeySender&) = delete;

    bool canPost() const override;
    bool post(std::uint16_t keyCode, std::uint64_t modifiers) override;

private:
    bool open() const;
    void send(unsigned xKeyCode, bool press);

    std::shared_ptr<OwnKeyLedger> ledger_;
    std::string displayName_;
    mutable void* display_ = nullptr; // Display*, opened on first use
    mutable bool hasXTest_ = false;
};

} // namespace orvane
