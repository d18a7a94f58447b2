#pragma once

// One mark of a hand-drawn element (a loop, an ellipse, a line, a blob), how
// each mark becomes ink, and the marks of every element of the pencil style.
// View space: y grows downward.

#include "app/overlay/logic/Geometry.h"
#include "app/overlay/logic/InkStrokes.h"
#include "app/overlay/logic/PillTypes.h"
#include "app/overlay/logic/VectorPath.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane::overlay {

struct PencilMark {
    enum class Kind { loop, ellipse, line, blob };

    Kind kind = Kind::blob;
    Rect rect;                 // loop, ellipse, blob
    double radius = 0;         // loop
    double width = 0;          // loop, ellipse, line
    std::vector<Point> points; // line

    static PencilMark loop(Rect rect, double radius, double width) { return {Kind::loop, rect, radius, width, {}}; }
    static PencilMark ellipse(Rect rect, double width) { return {Kind::ellipse, rect, 0, width, {}}; }
    static PencilMark line(std::vector<Point> points, double width)
    {
        return {Kind::line, {}, 0, width, std::move(points)};
    }
    static PencilMark blob(Rect rect) { return {Kind::blob, rect, 0, 0, {}}; }

    // By case and every payload value; rectangles after normalising.
    friend bool operator==(const PencilMark& a, const PencilMark& b);
};

std::size_t hashValue(const PencilMark& mark);

namespace PencilDrawing {

// The 16-byte seed of the mark at `index` in an element: the element's seed,
// the index's low byte, "ORVANE", then 1 to 8.
std::array<std::uint8_t, 16> identifier(std::uint8_t seed, std::size_t index);

// The ink of one mark, worked three times larger and scaled back; none when
// the mark is too small for ink (the drawing layer then strokes it plainly).
// A blob always has ink.
std::optional<VectorPath> ink(const PencilMark& mark, const std::array<std::uint8_t, 16>& identifier);

// The centre line of a rounded rectangle whose end runs over its start.
Polyline loopPoints(const Rect& rect, double radius);

} // namespace PencilDrawing

// The fixed seed numbers of the pencil style's elements.
namespace PencilSeed {
inline constexpr std::uint8_t outline = 1;
inline constexpr std::uint8_t modeChip = 2;
inline constexpr std::uint8_t recordingDot = 3;
inline constexpr std::uint8_t noticeIcon = 4;
inline constexpr std::uint8_t pendingText = 5;
inline std::uint8_t buttonRing(PillGlyph g)
{
    return static_cast<std::uint8_t>(10 * position(g) + 10);
}
inline std::uint8_t buttonGlyph(PillGlyph g)
{
    return static_cast<std::uint8_t>(10 * position(g) + 15);
}
inline std::uint8_t levelBar(std::size_t index)
{
    return static_cast<std::uint8_t>((100 + index) & 0xFF);
}
// The sum of the title's Unicode scalar values modulo 50, plus 200.
std::uint8_t cardButton(std::string_view utf8Title);
} // namespace PencilSeed

// The marks of each element for the rectangle it is drawn in.
namespace PencilMarks {
std::vector<PencilMark> outline(const Rect& rect, bool isCard);
std::vector<PencilMark> modeChip(const Rect& rect);
std::vector<PencilMark> recordingDot(const Rect& rect);
std::vector<PencilMark> noticeIcon(const Rect& rect, bool error);
std::vector<PencilMark> pendingText(const Rect& rect);
std::vector<PencilMark> buttonRing(const Rect& rect);
std::vector<PencilMark> buttonGlyph(const Rect& rect, PillGlyph glyph);
std::vector<PencilMark> levelBar(const Rect& rect);
std::vector<PencilMark> cardButton(const Rect& rect, bool prominent);
} // namespace PencilMarks

} // namespace orvane::overlay

template <>
struct std::hash<orvane::overlay::PencilMark> {
    std::size_t operator()(const orvane::overlay::PencilMark& m) const noexcept
    {
        return orvane::overlay::hashValue(m);
    }
};
