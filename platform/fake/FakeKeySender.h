#pragma once

// A key sender for tests: lists what it was asked to post, and lets the test
// play the target application's reaction to each key.

#include <functional>
#include <vector>

#include "platform/KeySender.h"

namespace orvane {

class FakeKeySender final : public KeySender {
public:
    struct Sent {
        std::uint16_t keyCode = 0;
        std::uint64_t modifiers = 0;
        friend bool operator==(const Sent&, const Sent&) = default;
    };

    bool possible = true;
    std::vector<Sent> sent;
    std::function<void(const Sent&)> onPost; // the target's reaction, run after recording

    bool canPost() const override { return possible; }
    bool post(std::uint16_t keyCode, std::uint64_t modifiers) override
    {
        if (!possible)
            return false;
        sent.push_back({keyCode, modifiers});
        if (onPost)
            onPost(sent.back());
        return true;
    }
};

} // namespace orvane
