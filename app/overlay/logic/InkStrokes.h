#pragma once

// Centre lines of ink strokes: flattening a path into polylines, resampling a
// polyline every 3 units with normals, and the bow and wobble of a straight
// hand-drawn stroke. Distances are in the tripled space the pencil style
// draws in.

#include "app/overlay/logic/Geometry.h"
#include "app/overlay/logic/SeededRandom.h"
#include "app/overlay/logic/VectorPath.h"

#include <vector>

namespace orvane::overlay {

// One point of a centre line with the unit normal of the line there (the zero
// vector only for a degenerate line).
struct PencilSample {
    Point point;
    Point normal;
    friend bool operator==(const PencilSample&, const PencilSample&) = default;
};

using Polyline = std::vector<Point>;

namespace InkStrokes {

// The pieces of a path in order; curves become 8 points each.
std::vector<Polyline> flattenedPieces(const VectorPath& path);

// The polyline resampled every 3 units of arc length, with normals.
std::vector<PencilSample> samples(const Polyline& points);

// The resampled stroke, slightly bowed and wobbling; always three draws.
std::vector<PencilSample> hand(const Polyline& points, double width, SeededRandom& random);

} // namespace InkStrokes

} // namespace orvane::overlay
