#pragma once

// A second PulseAudio daemon on the private desktop with no device at all: a
// computer without a microphone, for the application started with
// `PULSE_SERVER` = `address()`. Stopped by process id with the object.

#include <memory>
#include <string>

#include "core/tests/support/TempFolder.h"
#include "platform/tests/audio/ChildProcess.h"

namespace orvane::e2e {

class MicrophonelessSoundServer {
public:
    MicrophonelessSoundServer();

    // Whether the daemon answers.
    bool ready() const { return ready_; }
    // "unix:<socket>".
    const std::string& address() const { return address_; }
    // The sources it offers, as `pactl list short sources` prints them.
    std::string sources() const;

private:
    test::TempFolder folder_;
    std::string address_;
    std::unique_ptr<test::ChildProcess> daemon_;
    bool ready_ = false;
};

} // namespace orvane::e2e
