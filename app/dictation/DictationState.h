#pragma once

namespace orvane {

// Where the dictation controller is: nothing running, a recording running
// (paused or not), or the last recording being processed.
enum class DictationState { idle, recording, processing };

} // namespace orvane
