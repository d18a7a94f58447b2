/*
 * Builds the centre lines that the pencil style inks. flattenedPieces splits a path into
 * polylines. samples places points 3 units apart along a polyline, each with a unit normal. hand
 * pushes those samples along their normals to make a bowed, wobbling stroke.
 */
#include "app/overlay/logic/InkStrokes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::overlay::InkStrokes {

std::vector<Polyline> flattenedPieces(const VectorPath& path)
{
    std::vector<Polyline> pieces;
    Polyline current;
    auto start = [&] { return current.empty() ? Point{0, 0} : current.back(); };
    for (const auto& element : path.elements()) {
        switch (element.kind) {
        case VectorPath::Kind::move:
            if (!current.empty())
                pieces.push_back(std::move(current));
            current = {element.points[0]};
            break;
        case VectorPath::Kind::line: current.push_back(element.points[0]); break;
        case VectorPath::Kind::quad: {
            Point s = start();
            Point c = element.points[0];
            Point e = element.points[1];
            // Each quadratic adds 8 points at t = 1/8 … 1, because its start is already in the
            // piece. With s = (0,0), c = (4,8) and e = (8,0), t = 0.5 gives (4,4).
            for (int k = 1; k <= 8; ++k) {
                double t = k / 8.0;
                double a = (1 - t) * (1 - t);
                double b = 2 * t * (1 - t);
                double d = t * t;
                current.push_back({s.x * a + c.x * b + e.x * d, s.y * a + c.y * b + e.y * d});
            }
            break;
        }
        case VectorPath::Kind::cubic: {
            Point s = start();
            Point c1 = element.points[0];
            Point c2 = element.points[1];
            Point e = element.points[2];
            for (int k = 1; k <= 8; ++k) {
                double t = k / 8.0;
                double a = (1 - t) * (1 - t) * (1 - t);
                double b = 3 * t * (1 - t) * (1 - t);
                double c = 3 * t * t * (1 - t);
                double d = t * t * t;
                current.push_back({s.x * a + c1.x * b + c2.x * c + e.x * d, s.y * a + c1.y * b + c2.y * c + e.y * d});
            }
            break;
        }
        // A close adds no point, so a closed piece does not repeat its first point.
        case VectorPath::Kind::close: break;
        }
    }
    if (!current.empty())
        pieces.push_back(std::move(current));
    return pieces;
}

std::vector<PencilSample> samples(const Polyline& points)
{
    constexpr double spacing = 3;
    std::vector<Point> emitted;
    double carry = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        Point e = points[i];
        Point f = points[i + 1] - e;
        double g = length(f);
        if (!(g > 0.01))
            continue;
        if (emitted.empty())
            emitted.push_back(e);
        // carry is the distance walked since the last emitted point. For a 7-unit segment with
        // carry 0, points land at 3 and 6 and carry becomes 1, so the next point falls 2 units
        // into the following segment.
        double h = spacing - carry;
        while (h <= g) {
            emitted.push_back(e + Point{f.x * h / g, f.y * h / g});
            h += spacing;
        }
        carry = g - (h - spacing);
    }
    // Returns nothing when no segment is longer than 0.01, which includes any input with fewer
    // than two points.
    if (emitted.empty())
        return {};
    if (distance(points.back(), emitted.back()) > 0.5)
        emitted.push_back(points.back());

    const std::size_t n = emitted.size();
    std::vector<PencilSample> out;
    out.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        // Uses central differences inside the line and one-sided differences at both ends. A lone
        // sample has a zero tangent, and the 2^-52 floor turns it into a zero normal instead of a
        // division by zero.
        Point tangent = k == 0 ? emitted[std::min<std::size_t>(1, n - 1)] - emitted[0]
                               : emitted[std::min(k + 1, n - 1)] - emitted[k - 1];
        double l = std::max(length(tangent), 0x1.0p-52);
        out.push_back({emitted[k], {-tangent.y / l, tangent.x / l}});
    }
    return out;
}

std::vector<PencilSample> hand(const Polyline& points, double width, SeededRandom& random)
{
    auto s = samples(points);
    const std::size_t n = s.size();
    double u1 = random.unit();
    double u2 = random.unit();
    double u3 = random.unit();
    // Samples are 3 apart, so 3·(n−1) approximates the length. With n = 101 that is 300, which
    // gives a bow of up to 3.6 either way and, at width 2, a wobble of 1.02.
    double f = n > 2 ? static_cast<double>(n - 1) : 1.0;
    double approximateLength = 3 * f;
    double bow = std::min(0.012 * approximateLength, 4.0) * (-1 + u1 * 2);
    double wobble = 0.06 * width + std::min(0.003 * approximateLength, 1.0);
    double phase = 0 + u2 * (2 * std::numbers::pi);
    double frequency = 1.2 + u3 * (2.2 - 1.2);
    for (std::size_t i = 0; i < n; ++i) {
        // a runs from 0 to π, so the bow is one arc that is zero at both ends, while the wobble
        // makes between 1.2 and 2.2 cycles.
        double a = static_cast<double>(i) / f * std::numbers::pi;
        double offset = bow * std::sin(a) + wobble * std::sin(phase + frequency * (2 * a));
        s[i].point = s[i].point + s[i].normal * offset;
    }
    return s;
}

} // namespace orvane::overlay::InkStrokes
