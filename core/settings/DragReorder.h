#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Reordering a list by dragging one row.
namespace orvane::DragReorder {

// The drop index for a row dragged `translation` points from row `from`: whole
// rows rounded half away from zero, kept within 0…count-1 (the lower bound
// first, so a count of 0 gives -1). A zero or non-finite row height moves nothing.
int target(int from, double translation, double rowHeight, int count);

// The vertical shift of row `index` while row `from` is dragged towards `target`.
double offset(int index, int from, int target, double rowHeight);

// The list with the element at `from` moved to `to`; unchanged unless both are
// valid, different indices.
template <typename T>
std::vector<T> moved(std::vector<T> list, int from, int to)
{
    const auto size = static_cast<long long>(list.size());
    if (from == to || from < 0 || to < 0 || from >= size || to >= size)
        return list;
    T element = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(element));
    return list;
}

} // namespace orvane::DragReorder
