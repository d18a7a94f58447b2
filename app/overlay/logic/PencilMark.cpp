/*
 * Gives PencilMark value equality and a hash, turns each mark into an ink path, and builds the
 * mark lists for the pill's outline, chips, icons, glyphs, bars and buttons. Drawing works on
 * geometry tripled in size and scales the finished path back by a third. Every random choice comes
 * from a SeededRandom built from a 16-byte identifier. PencilSeed turns a button's text into the
 * seed byte used for that identifier.
 */
#include "app/overlay/logic/PencilMark.h"

#include "app/overlay/logic/HandDrawn.h"
#include "app/overlay/logic/PencilPaths.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace orvane::overlay {

namespace {

// Compares normalized rectangles, so a rectangle given with a negative size equals its flipped
// form. mix for a Rect normalizes the same way so hashes stay in step.
bool sameRect(const Rect& a, const Rect& b)
{
    return a.normalized() == b.normalized();
}

void mix(std::size_t& h, double v)
{
    if (v == 0)
        v = 0; // a negative zero hashes like zero
    // Multiplies the running hash by a fixed constant and xors in the value's hash. Because the
    // order of mixing matters, points are fed in sequence.
    h = h * 1099511628211ull ^ std::hash<double>{}(v);
}

void mix(std::size_t& h, const Rect& r)
{
    Rect n = r.normalized();
    mix(h, n.x);
    mix(h, n.y);
    mix(h, n.width);
    mix(h, n.height);
}

// ink scales its inputs up by 3 with these helpers and scales the finished path by one third, so
// the result comes back in the caller's units.
Rect tripled(const Rect& r)
{
    return {r.x * 3, r.y * 3, r.width * 3, r.height * 3};
}

Polyline tripled(const std::vector<Point>& points)
{
    Polyline out;
    out.reserve(points.size());
    for (Point p : points)
        out.push_back(p * 3);
    return out;
}

} // namespace

bool operator==(const PencilMark& a, const PencilMark& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    // Each kind compares only the fields it uses: a blob ignores width, an ellipse ignores radius,
    // and a line ignores rect.
    case PencilMark::Kind::loop: return sameRect(a.rect, b.rect) && a.radius == b.radius && a.width == b.width;
    case PencilMark::Kind::ellipse: return sameRect(a.rect, b.rect) && a.width == b.width;
    case PencilMark::Kind::line: return a.points == b.points && a.width == b.width;
    case PencilMark::Kind::blob: return sameRect(a.rect, b.rect);
    }
    return false;
}

std::size_t hashValue(const PencilMark& mark)
{
    // Feeds the same fields per kind as operator==, so marks that compare equal also hash equal.
    std::size_t h = 1469598103934665603ull ^ static_cast<std::size_t>(mark.kind);
    switch (mark.kind) {
    case PencilMark::Kind::loop:
        mix(h, mark.rect);
        mix(h, mark.radius);
        mix(h, mark.width);
        break;
    case PencilMark::Kind::ellipse:
        mix(h, mark.rect);
        mix(h, mark.width);
        break;
    case PencilMark::Kind::line:
        for (Point p : mark.points) {
            mix(h, p.x);
            mix(h, p.y);
        }
        mix(h, mark.width);
        break;
    case PencilMark::Kind::blob: mix(h, mark.rect); break;
    }
    return h;
}

namespace PencilDrawing {

std::array<std::uint8_t, 16> identifier(std::uint8_t seed, std::size_t index)
{
    // Only the low byte of index is kept, so indices 3 and 259 give the same identifier for one
    // seed. The remaining 14 bytes are fixed.
    return {seed, static_cast<std::uint8_t>(index & 0xFF), 'O', 'R', 'V', 'A', 'N', 'E', 1, 2, 3, 4, 5, 6, 7, 8};
}

std::optional<VectorPath> ink(const PencilMark& mark, const std::array<std::uint8_t, 16>& id)
{
    std::optional<VectorPath> out;
    switch (mark.kind) {
    case PencilMark::Kind::loop: {
        // Each case builds a fresh SeededRandom from the identifier, so every call to ink starts
        // its random sequence from the same id.
        auto centre = InkStrokes::samples(loopPoints(tripled(mark.rect), mark.radius * 3));
        SeededRandom random(id);
        out = PencilPaths::ink(centre, mark.width * 3, random);
        break;
    }
    case PencilMark::Kind::ellipse: {
        SeededRandom random(id);
        auto centre = PencilPaths::ellipseLine(tripled(mark.rect), mark.width * 3, random);
        out = PencilPaths::closedInk(centre, mark.width * 3, random);
        break;
    }
    case PencilMark::Kind::line: {
        Polyline points = tripled(mark.points);
        SeededRandom random(id);
        // A line of exactly two points is drawn as a hand-drawn straight stroke; a longer polyline
        // is sampled as given.
        auto centre
            = points.size() == 2 ? InkStrokes::hand(points, mark.width * 3, random) : InkStrokes::samples(points);
        out = PencilPaths::ink(centre, mark.width * 3, random);
        break;
    }
    case PencilMark::Kind::blob: {
        VectorPath ellipse;
        ellipse.addEllipse(tripled(mark.rect));
        SeededRandom random(id);
        out = HandDrawn::shape(ellipse, random);
        break;
    }
    }
    // A shape that produced no path yields no path. Otherwise the path drawn at triple size is
    // scaled by one third.
    if (!out)
        return std::nullopt;
    return out->scaled(0.3333333333333333);
}

Polyline loopPoints(const Rect& rect, double radius)
{
    Rect b = rect.normalized();
    // The radius is capped at half the height and half the width. Example: a 100 × 40 rectangle
    // with radius 30 uses 20.
    double r = std::min(b.height / 2, radius);
    r = std::min(b.width / 2, r);
    constexpr double pi = std::numbers::pi;
    struct Corner {
        Point centre;
        double start;
    };
    const Corner corners[4] = {
        {{b.minX() + r, b.minY() + r}, pi},
        {{b.maxX() - r, b.minY() + r}, -pi / 2},
        {{b.maxX() - r, b.maxY() - r}, 0},
        {{b.minX() + r, b.maxY() - r}, pi / 2},
    };
    std::vector<Polyline> arcs;
    for (const auto& corner : corners) {
        Polyline arc;
        // Eleven points sweep a quarter turn from the corner's start angle, so each arc ends where
        // the next edge begins.
        for (int j = 0; j <= 10; ++j) {
            double a = j / 10.0 * (pi / 2) + corner.start;
            arc.push_back(corner.centre + Point{r * std::cos(a), r * std::sin(a)});
        }
        arcs.push_back(std::move(arc));
    }
    Polyline out;
    for (std::size_t c = 0; c < 4; ++c) {
        const Polyline& arc = arcs[c];
        out.insert(out.end(), arc.begin(), arc.end());
        Point from = arc.back();
        Point to = arcs[(c + 1) % 4].front();
        double l = distance(from, to);
        // An edge gets at least two pieces, otherwise one per 18 units. Example: a 60-unit edge
        // gives 3 pieces and 2 interior points, since k runs from 1 to pieces − 1; the arcs supply
        // the edge's endpoints.
        int pieces = std::max(2, static_cast<int>(std::floor(l / 18)));
        for (int k = 1; k < pieces; ++k) {
            double f = static_cast<double>(k) / pieces;
            out.push_back(from + (to - from) * f);
        }
    }
    // Repeating the first two points makes the stroke overlap its start so the loop closes. out
    // always holds at least 44 arc points, so indices 0 and 1 exist.
    Point first = out[0];
    Point second = out[1];
    out.push_back(first);
    out.push_back(second);
    return out;
}

} // namespace PencilDrawing

namespace PencilSeed {

std::uint8_t cardButton(std::string_view s)
{
    std::uint64_t sum = 0;
    // Decodes UTF-8 by hand and sums the code points. Example: "OK" sums 79 + 75 = 154, and 154 %
    // 50 + 200 gives seed 204. The result always lies between 200 and 249.
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = c;
        int extra = 0;
        if (c >= 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        sum += cp;
    }
    return static_cast<std::uint8_t>(sum % 50 + 200);
}

} // namespace PencilSeed

namespace PencilMarks {

std::vector<PencilMark> outline(const Rect& rect, bool isCard)
{
    // Uses the same corner rule as OverlayViewRules::pillCornerRadius, applied to the rectangle
    // inset by 1.
    Rect r = rect.insetBy(1);
    double radius = r.height / 2;
    if (isCard)
        radius = std::min(radius, 22.0);
    return {PencilMark::loop(r, radius, 1.92)};
}

std::vector<PencilMark> modeChip(const Rect& rect)
{
    return {PencilMark::line({{rect.minX() + 2, rect.maxY() + 1}, {rect.maxX() - 2, rect.maxY() + 1}}, 1.4)};
}

std::vector<PencilMark> recordingDot(const Rect& rect)
{
    return {PencilMark::blob(rect)};
}

std::vector<PencilMark> noticeIcon(const Rect& rect, bool error)
{
    double cx = rect.midX();
    double cy = rect.midY();
    if (error)
        return {
            // The triangle repeats its first two points, like the play glyph, so the stroke
            // overlaps where it started.
            PencilMark::line({{cx, cy - 7}, {cx + 8, cy + 7}, {cx - 8, cy + 7}, {cx, cy - 7}, {cx + 8, cy + 7}}, 1.8),
            PencilMark::line({{cx, cy - 2.5}, {cx, cy + 2}}, 2),
            PencilMark::blob({cx - 1.1, cy + 3.4, 2.2, 2.2}),
        };
    return {
        PencilMark::ellipse(rect.insetBy(1), 1.8),
        PencilMark::line({{cx, cy - 0.5}, {cx, cy + 4.5}}, 2),
        PencilMark::blob({cx - 1.1, cy - 4.7, 2.2, 2.2}),
    };
}

std::vector<PencilMark> pendingText(const Rect& rect)
{
    return {PencilMark::loop(rect.insetBy(0.7), 10, 1.3)};
}

std::vector<PencilMark> buttonRing(const Rect& rect)
{
    return {PencilMark::ellipse(rect.insetBy(1.2), 1.9)};
}

std::vector<PencilMark> buttonGlyph(const Rect& rect, PillGlyph glyph)
{
    Rect b = rect.normalized();
    // Glyph coordinates are on a 26-unit grid scaled to the rectangle's width. Example: a 52-wide
    // button doubles every offset.
    double s = b.width / 26;
    auto at = [&](double x, double y) { return Point{b.minX() + x * s, b.minY() + y * s}; };
    // Pause bars use a stroke width of 2.5; every other glyph uses 2.
    double width = glyph == PillGlyph::pause ? 2.5 : 2;
    switch (glyph) {
    case PillGlyph::xmark:
        return {PencilMark::line({at(9, 9), at(17, 17)}, width), PencilMark::line({at(17, 9), at(9, 17)}, width)};
    case PillGlyph::pause:
        return {PencilMark::line({at(10, 8), at(10, 18)}, width), PencilMark::line({at(16, 8), at(16, 18)}, width)};
    case PillGlyph::play:
        return {PencilMark::line({at(10.5, 8), at(18, 13), at(10.5, 18), at(10.5, 8), at(18, 13)}, width)};
    case PillGlyph::checkmark: return {PencilMark::line({at(8, 13), at(11.5, 17), at(18.5, 8.5)}, width)};
    }
    return {};
}

std::vector<PencilMark> levelBar(const Rect& rect)
{
    // A vertical stroke through the middle, stopping 0.8 short of each end.
    return {PencilMark::line({{rect.midX(), rect.minY() + 0.8}, {rect.midX(), rect.maxY() - 0.8}}, 2.6)};
}

std::vector<PencilMark> cardButton(const Rect& rect, bool prominent)
{
    Rect r = rect.insetBy(1);
    // Prominent buttons get the heavier 1.7 stroke.
    return {PencilMark::loop(r, r.height / 2, prominent ? 1.7 : 1.5)};
}

} // namespace PencilMarks

} // namespace orvane::overlay
