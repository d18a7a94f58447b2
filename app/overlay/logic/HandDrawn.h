#pragma once

// Wobbling outlines of closed shapes, for the filled blobs of the pencil
// style.

#include "app/overlay/logic/InkStrokes.h"

#include <optional>

namespace orvane::overlay::HandDrawn {

// One closed piece as a wobbling outline (closed by the caller); none for a
// piece too small to resample. Four draws when it succeeds, none otherwise.
std::optional<Polyline> edge(const Polyline& points, SeededRandom& random);

// Every piece of the path wobbled; the input unchanged when any piece fails.
VectorPath shape(const VectorPath& path, SeededRandom& random);

} // namespace orvane::overlay::HandDrawn
