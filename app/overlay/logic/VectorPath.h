#pragma once

// A vector path of moves, lines, curves and closes: what the hand-drawn
// geometry takes and returns. The drawing layer turns it into a painter path.

#include "app/overlay/logic/Geometry.h"

#include <vector>

namespace orvane::overlay {

class VectorPath {
public:
    enum class Kind { move, line, quad, cubic, close };
    struct Element {
        Kind kind = Kind::move;
        // move, line: one point; quad: control, end; cubic: c1, c2, end; close: none.
        std::vector<Point> points;
        friend bool operator==(const Element&, const Element&) = default;
    };

    void moveTo(Point p) { elements_.push_back({Kind::move, {p}}); }
    void lineTo(Point p) { elements_.push_back({Kind::line, {p}}); }
    void quadTo(Point c, Point e) { elements_.push_back({Kind::quad, {c, e}}); }
    void cubicTo(Point c1, Point c2, Point e) { elements_.push_back({Kind::cubic, {c1, c2, e}}); }
    void close() { elements_.push_back({Kind::close, {}}); }
    // One closed subpath through the points (nothing for an empty list).
    void addPolygon(const std::vector<Point>& points);
    // The ellipse inscribed in a rectangle, as four cubic curves.
    void addEllipse(const Rect& rect);

    // Every coordinate multiplied by the factor.
    VectorPath scaled(double factor) const;

    bool empty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }

    friend bool operator==(const VectorPath&, const VectorPath&) = default;

private:
    std::vector<Element> elements_;
};

} // namespace orvane::overlay
