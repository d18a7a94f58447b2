/*
 * Turns pencil marks into filled Qt paths. PencilShape::path asks its marks function for the marks
 * of a rectangle, then looks in a process-wide cache keyed by seed and marks when the shape allows
 * caching. On a miss it draws each mark and unites the results into one winding-filled path. A
 * mark is drawn from PencilDrawing's ink when that gives one, or else from a stroked rounded
 * rectangle, ellipse or polyline. The cache is guarded by a mutex and is emptied whole when full.
 */
#include "app/overlay/PencilShape.h"

#include <QPainterPathStroker>

namespace orvane::overlay {

QPainterPath toPainterPath(const VectorPath& path)
{
    // Each VectorPath element maps to the matching QPainterPath call. The winding fill keeps
    // overlapping subpaths solid.
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    for (const auto& e : path.elements()) {
        const auto& p = e.points;
        switch (e.kind) {
        case VectorPath::Kind::move: out.moveTo(p[0].x, p[0].y); break;
        case VectorPath::Kind::line: out.lineTo(p[0].x, p[0].y); break;
        case VectorPath::Kind::quad: out.quadTo(p[0].x, p[0].y, p[1].x, p[1].y); break;
        case VectorPath::Kind::cubic: out.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
        case VectorPath::Kind::close: out.closeSubpath(); break;
        }
    }
    return out;
}

std::size_t PencilCache::KeyHash::operator()(const Key& key) const noexcept
{
    // Starts from the seed and folds in each mark's hash by multiply-then-xor. The same marks in
    // another order therefore hash differently.
    std::size_t h = key.seed;
    for (const auto& mark : key.marks)
        h = h * 1099511628211ull ^ hashValue(mark);
    return h;
}

PencilCache& PencilCache::shared()
{
    // A function-local static, so there is one cache per process, built on first use; C++ makes
    // that first construction thread-safe.
    static PencilCache cache;
    return cache;
}

std::optional<QPainterPath> PencilCache::find(const Key& key) const
{
    std::lock_guard guard(lock_);
    auto it = paths_.find(key);
    if (it == paths_.end())
        return std::nullopt;
    // Returns a copy of the path, taken while the lock is held.
    return it->second;
}

void PencilCache::store(const Key& key, const QPainterPath& path)
{
    std::lock_guard guard(lock_);
    // Once the map holds `capacity` entries, the whole map is dropped before the new entry goes
    // in. No single entry is ever evicted.
    if (paths_.size() > capacity - 1)
        paths_.clear();
    paths_[key] = path;
}

std::size_t PencilCache::size() const
{
    std::lock_guard guard(lock_);
    return paths_.size();
}

namespace {

QPainterPath stroked(const QPainterPath& centre, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(join);
    stroker.setMiterLimit(10);
    QPainterPath out = stroker.createStroke(centre);
    out.setFillRule(Qt::WindingFill);
    return out;
}

QRectF toQt(const Rect& r)
{
    Rect n = r.normalized();
    return {n.x, n.y, n.width, n.height};
}

} // namespace

QPainterPath PencilShape::draw(const PencilMark& mark, const std::array<std::uint8_t, 16>& identifier)
{
    // Ink from PencilDrawing takes precedence. The geometric strokes below are used only when it
    // returns none.
    if (auto ink = PencilDrawing::ink(mark, identifier))
        return toPainterPath(*ink);
    QPainterPath centre;
    switch (mark.kind) {
    case PencilMark::Kind::loop:
        centre.addRoundedRect(toQt(mark.rect), mark.radius, mark.radius);
        return stroked(centre, mark.width, Qt::FlatCap, Qt::MiterJoin);
    case PencilMark::Kind::ellipse:
        centre.addEllipse(toQt(mark.rect));
        return stroked(centre, mark.width, Qt::FlatCap, Qt::MiterJoin);
    case PencilMark::Kind::line:
        if (!mark.points.empty()) {
            centre.moveTo(mark.points[0].x, mark.points[0].y);
            for (std::size_t i = 1; i < mark.points.size(); ++i)
                centre.lineTo(mark.points[i].x, mark.points[i].y);
            // A line of one point becomes a zero-length segment, which the round caps turn into a
            // dot.
            if (mark.points.size() == 1)
                centre.lineTo(mark.points[0].x, mark.points[0].y);
        }
        return stroked(centre, mark.width, Qt::RoundCap, Qt::RoundJoin);
    // A blob with no ink yields an empty path.
    case PencilMark::Kind::blob: break;
    }
    return {};
}

QPainterPath PencilShape::path(const QRectF& rect) const
{
    // With no marks function the list is empty and the result is an empty path. That empty path is
    // still cached when caching is on.
    std::vector<PencilMark> list
        = marks ? marks(Rect{rect.x(), rect.y(), rect.width(), rect.height()}) : std::vector<PencilMark>{};
    PencilCache::Key key;
    if (cached) {
        key = {seed, list};
        if (auto found = PencilCache::shared().find(key))
            return *found;
    }
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The identifier comes from the seed and the mark's position, so two equal marks in one
        // shape still get different ink.
        QPainterPath ink = draw(list[i], PencilDrawing::identifier(seed, i));
        if (i == 0) {
            result = ink;
        } else {
            result = result.united(ink);
        }
        // Winding fill is set again after every union, so overlapping marks fill solid rather than
        // leaving holes.
        result.setFillRule(Qt::WindingFill);
    }
    if (cached)
        PencilCache::shared().store(key, result);
    return result;
}

} // namespace orvane::overlay
