#pragma once

// The services the dictation controller works through, kept for its life.

#include <functional>
#include <memory>
#include <stop_token>
#include <string_view>

#include "app/dictation/AudioEffects.h"
#include "app/dictation/AudioQueue.h"
#include "app/dictation/DictationRecorder.h"
#include "platform/input/CorrectionWatcher.h"
#include "platform/input/FocusContext.h"

namespace orvane {

struct DictationDeps {
    std::shared_ptr<DictationRecorder> recorder;
    // Full capture of the focused application and element (wakes its accessibility).
    std::function<FocusContext()> focus;
    // Light capture for the focus watch: no page address, caret or frame, no waking.
    std::function<FocusContext()> focusNow;
    // Interval of the focus watch.
    double focusCheckSeconds = 0.5;
    std::shared_ptr<AudioEffects> effects;
    // Ends a correction watch left from the previous dictation; may be null.
    std::shared_ptr<CorrectionWatching> corrections;
    // Plays a named sound ("Tink", "Pop", "Bottle", "Basso") at a volume.
    std::function<void(std::string_view name, float volume)> playSound;
    std::shared_ptr<AudioQueue> audioQueue = std::make_shared<SerialAudioQueue>();
    // Runs the streaming preview's blocking work (starting the recogniser and
    // waiting for its updates). Empty: a thread of the controller's own,
    // stopped when the recording ends.
    std::function<void(std::function<void(std::stop_token)>)> runPreview;
};

} // namespace orvane
