/*
 * Turns each closed piece of a path into a wobbling outline. edge resamples one piece every 3
 * units along its closed perimeter and pushes each sample along its normal by a sum of three
 * sines. shape runs edge over every flattened piece with one shared SeededRandom, so the draws
 * follow the order of the pieces.
 */
#include "app/overlay/logic/HandDrawn.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::overlay::HandDrawn {

std::optional<Polyline> edge(const Polyline& points, SeededRandom& random)
{
    if (points.size() <= 2)
        return std::nullopt;
    Polyline closed = points;
    closed.push_back(points.front());
    auto s = InkStrokes::samples(closed);
    if (s.size() < 2)
        return std::nullopt;
    // The last sample lies on or near the repeated first point, so dropping it keeps the outline
    // from doubling its start.
    s.pop_back();
    if (s.size() < 4)
        return std::nullopt;
    const auto count = static_cast<double>(s.size());

    auto [minX, maxX] = std::minmax_element(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x; });
    auto [minY, maxY] = std::minmax_element(points.begin(), points.end(), [](Point a, Point b) { return a.y < b.y; });
    // The amplitudes follow the shorter side of the bounding box: m = 100 gives a1 = 1.0, a2 = 0.2
    // and a3 = 0.12.
    double m = std::min(maxY->y - minY->y, maxX->x - minX->x);
    double a1 = std::min(std::max(0.01 * m, 0.4), 1.5);
    double a2 = std::min(std::max(0.002 * m, 0.15), 0.4);
    double a3 = 0.6 * a2;

    constexpr double twoPi = 2 * std::numbers::pi;
    double phi1 = random.in(0, twoPi);
    double phi2 = random.in(0, twoPi);
    double phi3 = random.in(0, twoPi);
    double k1 = std::floor(random.in(2, 3.99));
    // The frequencies grow with the perimeter: 40 samples (about 120 units) give k2 = 9 and k3 =
    // 5.
    double k2 = std::max(1.0, std::round(3 * count / 14));
    double k3 = std::max(1.0, std::round(3 * count / 23));

    Polyline out;
    out.reserve(s.size());
    for (std::size_t k = 0; k < s.size(); ++k) {
        // t runs over 2π across the samples and every frequency is whole, so each sine ends where
        // it began and the outline closes without a seam.
        double t = (static_cast<double>(k) / count * std::numbers::pi) * 2;
        double d = a1 * std::sin(phi1 + k1 * t) + a2 * std::sin(phi2 + k3 * t) + a3 * std::sin(phi3 + k2 * t);
        out.push_back(s[k].point + s[k].normal * d);
    }
    return out;
}

VectorPath shape(const VectorPath& path, SeededRandom& random)
{
    VectorPath result;
    for (const auto& piece : InkStrokes::flattenedPieces(path)) {
        auto outline = edge(piece, random);
        // One failed piece throws away the whole result, even though earlier pieces have already
        // used their draws.
        if (!outline)
            return path;
        result.addPolygon(*outline);
    }
    return result.empty() ? path : result;
}

} // namespace orvane::overlay::HandDrawn
