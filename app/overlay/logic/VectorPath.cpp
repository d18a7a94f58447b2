/*
 * Builds polygons and ellipses from the element primitives, and scales a copy of a path by
 * multiplying every stored point, control points included.
 */
#include "app/overlay/logic/VectorPath.h"

namespace orvane::overlay {

void VectorPath::addPolygon(const std::vector<Point>& points)
{
    // An empty list adds nothing, not even a lone close.
    if (points.empty())
        return;
    moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        lineTo(points[i]);
    close();
}

void VectorPath::addEllipse(const Rect& rect)
{
    // The usual four-arc approximation, starting at the right-hand point and
    // running counter-clockwise in a y-up space.
    constexpr double k = 0.5522847498307936;
    // Normalising first makes a rectangle with negative width or height give the same ellipse as
    // its positive form.
    Rect r = rect.normalized();
    double cx = r.midX();
    double cy = r.midY();
    double rx = r.width / 2;
    double ry = r.height / 2;
    moveTo({cx + rx, cy});
    cubicTo({cx + rx, cy + ry * k}, {cx + rx * k, cy + ry}, {cx, cy + ry});
    cubicTo({cx - rx * k, cy + ry}, {cx - rx, cy + ry * k}, {cx - rx, cy});
    cubicTo({cx - rx, cy - ry * k}, {cx - rx * k, cy - ry}, {cx, cy - ry});
    cubicTo({cx + rx * k, cy - ry}, {cx + rx, cy - ry * k}, {cx + rx, cy});
    close();
}

VectorPath VectorPath::scaled(double factor) const
{
    // Only the copy is scaled, and the path itself is unchanged; close elements hold no points and
    // pass through as they are.
    VectorPath out = *this;
    for (auto& element : out.elements_)
        for (auto& p : element.points)
            p = {p.x * factor, p.y * factor};
    return out;
}

} // namespace orvane::overlay
