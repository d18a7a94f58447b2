/*
 * Turns sampled centre lines into filled pencil ink. InkWidth draws a swelling width from the
 * random stream, edges offsets each sample along its normal by half that width, and closedInk or
 * ink joins the two edges into polygons. ellipseLine samples an ellipse and hands it to drawn,
 * which pushes every point along its normal by a wobble. Each function takes a fixed number of
 * draws from the caller's SeededRandom, so the order of calls decides every shape.
 */
#include "app/overlay/logic/PencilPaths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::overlay::PencilPaths {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double twoPi = 2 * std::numbers::pi;
// 2^-52: lengths at or below it count as zero.
constexpr double tiny = 0x1.0p-52;

Point middle(Point a, Point b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// The unit vector along v; a vanishing v is scaled up instead.
Point direction(Point v)
{
    double l = length(v);
    // Multiplying by 2^52 instead of dividing keeps a near-zero vector finite; an exactly zero
    // vector stays zero.
    if (l <= tiny)
        return v * 0x1.0p52;
    return {v.x / l, v.y / l};
}

} // namespace

InkWidth::InkWidth(double w, SeededRandom& random)
    : width(w)
{
    // The first period is at least 240, and past width 4.8 it is 50 × width, times a factor in
    // [0.8, 1.2); e.g. width 6 gives 300 × factor.
    periods[0] = std::max(25 * w, 120.0) * 2 * random.in(0.8, 1.2);
    periods[1] = 0.37 * periods[0];
    phases[0] = random.in(0, twoPi);
    phases[1] = random.in(0, twoPi);
}

void InkWidth::fit(double closedLength)
{
    for (double& period : periods) {
        // Rounds the loop length to a whole count of periods, at least one; e.g. length 1000 and
        // period 300 give n = 3 and period 333.3, so the wave meets itself where the ring closes.
        // A non-positive period falls back to one repetition.
        double n = period <= 0 ? 1 : std::max(1.0, std::round(closedLength / period));
        period = closedLength / n;
    }
}

double length(const std::vector<Sample>& samples, bool closed)
{
    double total = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        total += distance(samples[i].point, samples[i - 1].point);
    if (closed && !samples.empty())
        total += distance(samples.back().point, samples.front().point);
    return total;
}

std::pair<Polyline, Polyline> edges(const std::vector<Sample>& samples, const InkWidth& model)
{
    Polyline outer;
    Polyline inner;
    outer.reserve(samples.size());
    inner.reserve(samples.size());
    double s = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i > 0)
            s += distance(samples[i].point, samples[i - 1].point);
        // s is the arc length so far; the two waves swing the half width by up to 19 % and 6 %, so
        // it stays between 0.75 and 1.25 of half the nominal width.
        double half = model.width / 2
            * (1 + 0.19 * std::sin(model.phases[0] + ((s * pi) * 2) / model.periods[0])
                + 0.06 * std::sin(model.phases[1] + ((s * pi) * 2) / model.periods[1]));
        outer.push_back(samples[i].point + samples[i].normal * half);
        inner.push_back(samples[i].point - samples[i].normal * half);
    }
    return {std::move(outer), std::move(inner)};
}

std::optional<VectorPath> closedInk(const std::vector<Sample>& samples, double width, SeededRandom& random)
{
    if (samples.size() < 4)
        return std::nullopt;
    InkWidth model(width, random);
    model.fit(length(samples, true));
    auto [outer, inner] = edges(samples, model);
    // Reversed, the inner edge runs against the outer one, so the two subpaths wind in opposite
    // directions.
    std::reverse(inner.begin(), inner.end());
    VectorPath path;
    path.addPolygon(outer);
    path.addPolygon(inner);
    return path;
}

std::optional<VectorPath> ink(const std::vector<Sample>& samples, double width, SeededRandom& random)
{
    const std::size_t n = samples.size();
    // Fewer than four samples give no ink, before any draw is taken.
    if (n < 4)
        return std::nullopt;
    InkWidth model(width, random);
    auto [outer, inner] = edges(samples, model);

    // The end cap is a half circle of seven points from the outer edge's end to the inner edge's
    // end, centred midway and bulging along the last segment; angles k·π/8 for k from 1 to 7 leave
    // out both ends, which the edges already hold.
    Point c = middle(outer[n - 1], inner[n - 1]);
    double r = distance(outer[n - 1], inner[n - 1]) / 2;
    Point t = direction(samples[n - 1].point - samples[n - 2].point);
    Point normal = samples[n - 1].normal;
    Polyline endCap;
    for (int k = 1; k <= 7; ++k) {
        double a = k * pi / 8;
        endCap.push_back(c + (normal * std::cos(a) + t * std::sin(a)) * r);
    }
    // The start cap bulges backwards from the first segment and runs from the inner edge's start
    // round to the outer edge's start, where the polygon closes.
    Point c0 = middle(outer[0], inner[0]);
    double r0 = distance(outer[0], inner[0]) / 2;
    Point b = direction(samples[0].point - samples[1].point);
    Point normal0 = samples[0].normal;
    Polyline startCap;
    for (int k = 1; k <= 7; ++k) {
        double a = k * pi / 8;
        startCap.push_back(c0 + (b * std::sin(a) - normal0 * std::cos(a)) * r0);
    }

    VectorPath path;
    // The stroke is cut into polygons of up to 41 outer points each, outer edge forward, then
    // inner edge back. Neighbouring chunks share one index, so they overlap without gaps. Only the
    // last chunk carries the end cap, and only the first carries the start cap; e.g. 100 samples
    // give chunks 0–40, 40–80 and 80–99.
    for (std::size_t i = 0;; i += 40) {
        std::size_t j = std::min(n - 1, i + 40);
        bool last = n - 1 <= i + 40;
        Polyline chunk(outer.begin() + i, outer.begin() + j + 1);
        if (last)
            chunk.insert(chunk.end(), endCap.begin(), endCap.end());
        for (std::size_t k = j + 1; k-- > i;)
            chunk.push_back(inner[k]);
        if (i == 0)
            chunk.insert(chunk.end(), startCap.begin(), startCap.end());
        path.addPolygon(chunk);
        if (last)
            break;
    }
    return path;
}

std::vector<Sample> ellipseLine(const Rect& rect, double width, SeededRandom& random)
{
    Rect r = rect.normalized();
    double w = r.width;
    double h = r.height;
    // One draw: the start angle jitters by up to 0.1 either way.
    double start = random.in(-0.1, 0.1) - 2.5132741228718345;
    // At least 48 samples, otherwise about one per 3 units of the approximate perimeter; e.g. 300
    // by 200 gives floor(785.4 / 3) = 261.
    int count = std::max(48, static_cast<int>(std::floor((w + h) * pi * 0.5 / 3)));
    std::vector<Sample> samples;
    samples.reserve(count);
    for (int i = 0; i < count; ++i) {
        double theta = start + i * twoPi / count;
        Point p{r.midX() + w * std::cos(theta) * 0.5, r.midY() + std::sin(theta) * h * 0.5};
        // The normal follows the gradient of the ellipse's equation, divided by width and height
        // (each at least 1) and normalised, so it stays perpendicular to the outline on flat
        // ellipses.
        Point n{std::cos(theta) / std::max(w, 1.0), std::sin(theta) / std::max(h, 1.0)};
        double l = std::max(length(n), tiny);
        samples.push_back({p, {n.x / l, n.y / l}});
    }
    return drawn(std::move(samples), std::min(w, h), width, random);
}

std::vector<Sample> drawn(std::vector<Sample> samples, double shorter, double width, SeededRandom& random)
{
    double u1 = random.unit();
    double u2 = random.unit();
    double u3 = random.unit();
    // The wobble is 4 % of the width plus 0.5 % of the shorter side, clamped to [0.4, 1.6]; e.g.
    // width 6 and shorter side 200 give 0.24 + 1.0 = 1.24.
    double amplitude = 0.04 * width + std::min(std::max(0.005 * shorter, 0.4), 1.6);
    double phiA = 0 + u1 * twoPi;
    double phiB = 0 + u2 * twoPi;
    // u3 lies in [0, 1), so k is 2 or 3.
    double k = std::floor(2 + u3 * (3.99 - 2));
    const auto n = static_cast<double>(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // v runs from 0 towards π, so the two waves make k and k + 1 whole cycles around the
        // samples and the offset after the last sample leads smoothly back into the first, with no
        // step where the line closes.
        double v = static_cast<double>(i) / n * pi;
        double offset = amplitude * (0.85 * std::sin(phiA + k * 2 * v) + 0.15 * std::sin(phiB + (k + 1) * 2 * v));
        samples[i].point = samples[i].point + samples[i].normal * offset;
    }
    return samples;
}

} // namespace orvane::overlay::PencilPaths
