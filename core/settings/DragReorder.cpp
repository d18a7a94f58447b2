#include "core/settings/DragReorder.h"

#include <algorithm>
#include <cmath>

namespace orvane::DragReorder {

int target(int from, double translation, double rowHeight, int count)
{
    double rows = translation / rowHeight;
    if (!std::isfinite(rows)) // a row height of zero, or non-finite input
        rows = 0;
    // Far beyond any list; keeps the conversion to an integer defined.
    rows = std::clamp(rows, -1e9, 1e9);
    long long index = static_cast<long long>(from) + static_cast<long long>(std::round(rows));
    index = std::max(index, 0LL);
    index = std::min(index, static_cast<long long>(count) - 1);
    return static_cast<int>(index);
}

double offset(int index, int from, int target, double rowHeight)
{
    if (from < target && from < index && index <= target)
        return -rowHeight;
    if (target < from && target <= index && index < from)
        return rowHeight;
    return 0;
}

} // namespace orvane::DragReorder
