#pragma once

// Stand-ins for the dictation controller's services while the microphone,
// the sound effects and the focus reader are not yet connected to the
// application: a recorder that refuses to start with a clear reason, effects
// that change nothing, and an empty focus.

#include "app/dictation/DictationDeps.h"

namespace orvane {

DictationDeps unwiredDictationDeps();

} // namespace orvane
