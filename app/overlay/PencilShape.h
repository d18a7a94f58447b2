#pragma once

// The ink of a hand-drawn element: its marks for a rectangle, each drawn from
// its own seed and joined into one shape filled with the non-zero rule.
// Finished shapes of elements that do not change from frame to frame are kept
// in a shared, bounded cache.

#include "app/overlay/logic/PencilMark.h"

#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvane::overlay {

QPainterPath toPainterPath(const VectorPath& path);

class PencilCache {
public:
    struct Key {
        std::uint8_t seed = 0;
        std::vector<PencilMark> marks;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };

    // Holds at most this many shapes: a write past it empties the cache first.
    static constexpr std::size_t capacity = 400;

    static PencilCache& shared();

    std::optional<QPainterPath> find(const Key& key) const;
    void store(const Key& key, const QPainterPath& path);
    std::size_t size() const;

private:
    mutable std::mutex lock_;
    std::unordered_map<Key, QPainterPath, KeyHash> paths_;
};

struct PencilShape {
    std::uint8_t seed = 0;
    bool cached = true;
    // Callable from any thread.
    std::function<std::vector<PencilMark>(const Rect&)> marks;

    QPainterPath path(const QRectF& rect) const;

    // The ink of one mark, or its plainly stroked fallback.
    static QPainterPath draw(const PencilMark& mark, const std::array<std::uint8_t, 16>& identifier);
};

} // namespace orvane::overlay
