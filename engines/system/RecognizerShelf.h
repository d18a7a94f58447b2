#pragma once

// Keeps loaded recognisers between uses. A recogniser for a locale is loaded
// at its first use; when its user lets it go (its utterance ended, or ended
// now) it goes back on the shelf, and the next user of that locale takes it
// instead of loading the model again. Users at the same time get recognisers
// of their own; one per locale is kept. A recogniser that failed is dropped.
// The shelf lives as long as the factory (and the recognisers it handed out).

#include "engines/system/IncrementalRecognizer.h"

namespace orvane::RecognizerShelf {

RecognizerFactory keeping(RecognizerFactory load);

} // namespace orvane::RecognizerShelf
