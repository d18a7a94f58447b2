#pragma once

// One run of the processing road: a stopped recording with what it needs.

#include <memory>
#include <optional>

#include "core/common/Uuid.h"
#include "core/engine/AudioClip.h"
#include "core/settings/Mode.h"
#include "core/text/LiveChunkedTranscription.h"
#include "platform/input/FocusContext.h"

namespace orvane {

struct Job {
    AudioClip clip;
    FocusContext context;
    Mode mode;
    Uuid recordID;
    Uuid audioID;
    bool insert = true;
    std::optional<std::string> engineOverride;
    // The live decoding of the recording, detached from its feed.
    std::shared_ptr<LiveChunkedTranscription> live;
};

} // namespace orvane
