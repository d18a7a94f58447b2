#pragma once

// What the history window needs of the dictation controller to process a
// stored dictation again.

#include <functional>
#include <optional>
#include <string>

#include "core/engine/AudioClip.h"
#include "core/history/HistoryRecord.h"
#include "core/settings/Mode.h"

namespace orvane::history {

class Reprocessing {
public:
    virtual ~Reprocessing() = default;
    // False while a dictation or another re-processing runs.
    virtual bool isIdle() const = 0;
    // The whole road again on the record's audio; the result becomes the
    // record's current state (inserted nowhere). `done` runs on the main
    // thread once the result is stored (at once when nothing ran).
    virtual void reprocess(const HistoryRecord& record, AudioClip clip, std::optional<std::string> engineID,
        std::optional<Mode> mode, std::function<void()> done) = 0;
    // The mode's text steps again on the record's raw text; `done` as above.
    virtual void reprocessText(const HistoryRecord& record, const Mode& mode, std::function<void()> done) = 0;
};

} // namespace orvane::history
