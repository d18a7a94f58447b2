#pragma once

// A wrapping layout: items go left to right and a new line starts when the
// next item does not fit. Items keep their ideal size; a line's items are
// centred vertically within it. Pure arithmetic, shared by the view's layout
// item and the tests.

#include <optional>
#include <vector>

namespace orvane::settings {

struct FlowSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const FlowSize&, const FlowSize&) = default;
};

struct FlowPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const FlowPoint&, const FlowPoint&) = default;
};

// One line: the indices of its items, their widths with `spacing` between
// neighbours, and the tallest item's height (0 when empty).
struct FlowLine {
    std::vector<int> items;
    double width = 0;
    double height = 0;
    friend bool operator==(const FlowLine&, const FlowLine&) = default;
};

struct FlowLayout {
    // The gap between neighbours on a line and between lines.
    double spacing = 0;
    // An item left alone on the last line takes the previous line's last item
    // with it, when both fit.
    bool keepsLastWithPrevious = false;

    // Always at least one line; an item wider than `width` stands alone.
    std::vector<FlowLine> arrange(const std::vector<FlowSize>& items, double width) const;
    // Without a proposed width every item stands on one line; with one, the
    // reported width never exceeds it.
    FlowSize sizeThatFits(const std::vector<FlowSize>& items, std::optional<double> proposedWidth) const;
    // The top-left corner of every item, in item order, inside bounds of the
    // given width whose top-left corner is (0, 0).
    std::vector<FlowPoint> place(const std::vector<FlowSize>& items, double width) const;
};

} // namespace orvane::settings
