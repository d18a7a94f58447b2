#pragma once

// Ink outlines from sampled centre lines: the swelling width of a pencil
// stroke, rings around closed lines, strokes with rounded ends, and the
// wobbling ellipse. Distances are in the tripled space the pencil style draws
// in.

#include "app/overlay/logic/InkStrokes.h"

#include <optional>
#include <utility>

namespace orvane::overlay::PencilPaths {

using Sample = PencilSample;

// The width of one ink stroke along its length: two waves over the nominal
// width.
struct InkWidth {
    double width = 0;
    double periods[2] = {0, 0};
    double phases[2] = {0, 0};

    // Three draws: the first period, then the two phases.
    InkWidth(double width, SeededRandom& random);
    // Makes both waves repeat a whole number of times around a loop.
    void fit(double closedLength);
};

double length(const std::vector<Sample>& samples, bool closed);

// The centre line offset by half the local width on each side.
std::pair<Polyline, Polyline> edges(const std::vector<Sample>& samples, const InkWidth& model);

// A filled ring around a closed centre line; none under 4 samples (no draws).
std::optional<VectorPath> closedInk(const std::vector<Sample>& samples, double width, SeededRandom& random);

// A filled stroke with rounded ends along an open centre line; none under 4
// samples (no draws).
std::optional<VectorPath> ink(const std::vector<Sample>& samples, double width, SeededRandom& random);

// The wobbling centre line of the ellipse in a rectangle; 1 + 3 draws.
std::vector<Sample> ellipseLine(const Rect& rect, double width, SeededRandom& random);

// A periodic wobble that closes on itself; always three draws.
std::vector<Sample> drawn(std::vector<Sample> samples, double shorter, double width, SeededRandom& random);

} // namespace orvane::overlay::PencilPaths
