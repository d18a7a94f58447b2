#pragma once

// The services the dictation controller works through, kept for its life.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <stop_token>
#include <string_view>

#include "app/dictation/AudioEffects.h"
#include "app/dictation/AudioQueue.h"
#include "app/dictation/DictationRecorder.h"
#include "platform/Clipboard.h"
#include "platform/input/CorrectionWatcher.h"
#include "platform/input/FocusContext.h"
#include "platform/input/TextInserter.h"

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
    // Watches an inserted text for the user's corrections, and ends a watch
    // left from the previous dictation; may be null.
    std::shared_ptr<CorrectionWatching> corrections;
    // Puts text into the focused application. Empty: nothing is ever inserted.
    std::shared_ptr<TextInserting> inserter;
    // The desktop clipboard (the copy output of a mode, pending text's Copy).
    // Empty: nothing is ever copied.
    std::shared_ptr<Clipboard> clipboard;
    // The text selected in the application of the context; `done` gets none
    // when nothing is selected. Empty: nothing is ever selected.
    std::function<void(const FocusContext&, std::function<void(std::optional<std::string>)> done)> selection;
    // Presses the undo shortcut (Ctrl+Z) in the focused application.
    std::function<void()> postUndo;
    // Plays a named sound ("Tink", "Pop", "Bottle", "Basso") at a volume.
    std::function<void(std::string_view name, float volume)> playSound;
    std::shared_ptr<AudioQueue> audioQueue = std::make_shared<SerialAudioQueue>();
    // Every call into the history store, one after the other in the order
    // they were asked for, so a retry right after a save finds the record.
    std::shared_ptr<AudioQueue> historyQueue = std::make_shared<SerialAudioQueue>("orvane.history");
    // Runs the streaming preview's blocking work (starting the recogniser and
    // waiting for its updates). Empty: a thread of the controller's own,
    // stopped when the recording ends.
    std::function<void(std::function<void(std::stop_token)>)> runPreview;
    // Runs blocking work of the processing road (writing the recording,
    // recognition, the text steps) off the main thread, one piece after the
    // other. Empty: a worker thread of the controller's own.
    std::function<void(std::function<void()>)> runWork;
};

} // namespace orvane
