/*
 * Computes line breaks, overall size and item positions for a wrapping row of fixed-size items.
 * arrange is the only place that breaks lines. sizeThatFits sums its lines and place walks them to
 * assign coordinates, so both agree on where the breaks fall.
 */
#include "app/settings/dictionary/FlowLayout.h"

#include <algorithm>
#include <limits>

namespace orvane::settings {

std::vector<FlowLine> FlowLayout::arrange(const std::vector<FlowSize>& items, double width) const
{
    // Starting with one empty line yields at least one line, even for no items.
    std::vector<FlowLine> lines(1);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const FlowSize& item = items[static_cast<std::size_t>(i)];
        // A new line never starts while the current line is empty, so an oversized item sits
        // alone.
        if (!lines.back().items.empty() && lines.back().width + spacing + item.width > width)
            lines.emplace_back();
        FlowLine& line = lines.back();
        line.width += item.width + (line.items.empty() ? 0 : spacing);
        line.height = std::max(line.height, item.height);
        line.items.push_back(i);
    }

    if (keepsLastWithPrevious && lines.size() >= 2) {
        FlowLine& before = lines[lines.size() - 2];
        FlowLine& last = lines.back();
        // Example with width 100, spacing 10 and widths 40, 40, 30: the lines are [40, 40] of
        // width 90, then [30]. Since 10 + 40 + 30 = 80 fits, they become [40] and [40, 30].
        if (last.items.size() == 1 && before.items.size() >= 2) {
            const FlowSize& moved = items[static_cast<std::size_t>(before.items.back())];
            const FlowSize& alone = items[static_cast<std::size_t>(last.items.front())];
            if (spacing + moved.width + alone.width <= width) {
                const int m = before.items.back();
                before.items.pop_back();
                before.width -= spacing + moved.width;
                // The height is recomputed from the remaining items because the moved item may
                // have been the tallest.
                before.height = 0;
                for (int index : before.items)
                    before.height = std::max(before.height, items[static_cast<std::size_t>(index)].height);
                last.items.insert(last.items.begin(), m);
                last.width = spacing + moved.width + alone.width;
                last.height = std::max(moved.height, alone.height);
            }
        }
    }
    return lines;
}

FlowSize FlowLayout::sizeThatFits(const std::vector<FlowSize>& items, std::optional<double> proposedWidth) const
{
    const auto lines = arrange(items, proposedWidth.value_or(std::numeric_limits<double>::infinity()));
    double widest = 0;
    double height = 0;
    for (const auto& line : lines) {
        widest = std::max(widest, line.width);
        height += line.height;
    }
    // Gaps go only between lines: three lines add two spacings.
    height += spacing * static_cast<double>(lines.size() - 1);
    // The widest line can exceed the proposed width when a single item is wider than it; the
    // reported width is capped anyway.
    return {proposedWidth ? std::min(*proposedWidth, widest) : widest, height};
}

std::vector<FlowPoint> FlowLayout::place(const std::vector<FlowSize>& items, double width) const
{
    std::vector<FlowPoint> points(items.size());
    double y = 0;
    for (const auto& line : arrange(items, width)) {
        double x = 0;
        for (int index : line.items) {
            const FlowSize& item = items[static_cast<std::size_t>(index)];
            // Shorter items are offset by half of the difference between the line's height and
            // their own.
            points[static_cast<std::size_t>(index)] = {x, y + (line.height - item.height) / 2};
            x += item.width + spacing;
        }
        y += line.height + spacing;
    }
    return points;
}

} // namespace orvane::settings
