#pragma once

// Plain points, sizes and rectangles of the overlay, in 64-bit floats. Which
// way y grows is up to the caller; the placement rules say which space they
// expect.

#include <algorithm>
#include <cmath>

namespace orvane::overlay {

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend Point operator*(Point a, double f) { return {a.x * f, a.y * f}; }
};

inline double length(Point v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

inline double distance(Point a, Point b)
{
    return length(a - b);
}

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;

    // The same rectangle with a non-negative width and height.
    Rect normalized() const
    {
        Rect r = *this;
        if (r.width < 0) {
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < 0) {
            r.y += r.height;
            r.height = -r.height;
        }
        return r;
    }
    double minX() const { return normalized().x; }
    double minY() const { return normalized().y; }
    double maxX() const { return minX() + std::abs(width); }
    double maxY() const { return minY() + std::abs(height); }
    double midX() const { return minX() + std::abs(width) / 2; }
    double midY() const { return minY() + std::abs(height) / 2; }
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }

    // Inset by d on every side (negative d grows it).
    Rect insetBy(double d) const
    {
        Rect r = normalized();
        return {r.x + d, r.y + d, r.width - 2 * d, r.height - 2 * d};
    }
    // Minimum edges inclusive, maximum edges exclusive.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& o) const
    {
        Rect a = normalized();
        Rect b = o.normalized();
        if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0)
            return false;
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    }
};

// Rounds to the nearest whole number, halves away from zero.
inline double roundHalfAway(double v)
{
    return std::round(v);
}

} // namespace orvane::overlay
