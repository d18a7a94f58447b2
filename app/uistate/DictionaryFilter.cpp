/*
 * Hashes a filter from its case number, mixing in the group's id only when the filter holds one.
 */
#include "app/uistate/DictionaryFilter.h"

#include "core/common/HashCombine.h"

std::size_t std::hash<orvane::ui::DictionaryFilter>::operator()(
    const orvane::ui::DictionaryFilter& filter) const noexcept
{
    std::size_t h = std::hash<int>{}(static_cast<int>(filter.kind()));
    if (filter.groupID())
        orvane::hashCombine(h, *filter.groupID());
    return h;
}
