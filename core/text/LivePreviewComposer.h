#pragma once

// Merges the two kinds of live result into the overlay's live text: the
// accurate text decoded while recording becomes the settled part, and the
// streaming preview pieces it does not yet cover become the volatile part.

#include <optional>
#include <string>
#include <vector>

#include "core/text/LiveResults.h"

namespace orvane::LivePreviewComposer {

struct Composition {
    std::string settled;
    std::string volatileText;

    friend bool operator==(const Composition&, const Composition&) = default;
};

// previewOffset: seconds of the recording that passed before the streaming
// session was attached; it moves the preview pieces onto the recording's clock.
Composition compose(
    const std::optional<LiveProgress>& accurate, const std::vector<TimedText>& preview, double previewOffset);

} // namespace orvane::LivePreviewComposer
