#pragma once

// Records from the sound server: one record stream per engine, in the
// source's own rate and channel count as 32-bit float, in 20 ms fragments.
// The engine follows the default input unless told a device; when the
// server moves the stream to another source or the source goes away, the
// engine stops and reports a configuration change.

#include <memory>

#include "platform/AudioCapture.h"
#include "platform/pulse/PulseConnection.h"

namespace orvane::pulse {

class PulseCapture final : public AudioCapture {
public:
    explicit PulseCapture(std::shared_ptr<PulseConnection> connection);
    std::unique_ptr<CaptureEngine> makeEngine() override;

private:
    std::shared_ptr<PulseConnection> connection_;
};

} // namespace orvane::pulse
