#pragma once

// One run of the processing road: a stopped recording (or a stored one being
// recognised again) with what it needs.

#include <memory>
#include <optional>
#include <string>

#include "core/common/Uuid.h"
#include "core/engine/AudioClip.h"
#include "core/history/HistoryRecord.h"
#include "core/settings/Mode.h"
#include "core/text/LiveChunkedTranscription.h"
#include "platform/input/FocusContext.h"

namespace orvane {

struct Job {
    // The recording as it was made, not trimmed.
    AudioClip clip;
    // Where the text goes; none when nothing is to be inserted.
    std::optional<FocusContext> context;
    // Whose text steps run; its name and id go into the record.
    Mode mode = Mode::asIs();
    Uuid recordID;
    // Names the audio file: the id's text followed by ".wav".
    Uuid audioID;
    // True: insert the result; false: only offer it as pending text.
    bool insert = true;
    // An engine to use instead of the settings' active one.
    std::optional<std::string> engineOverride;
    // The live decoding of the recording, detached from its feed.
    std::shared_ptr<LiveChunkedTranscription> live;
    // The stored record being processed again; none for a new dictation.
    std::optional<HistoryRecord> existing;

    bool isRerun() const { return existing.has_value(); }
};

} // namespace orvane
