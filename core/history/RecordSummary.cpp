#include "core/history/RecordSummary.h"

#include <algorithm>

namespace orvane {

std::uint32_t RecordNames::number(const std::string& name)
{
    // A history uses a handful of modes and engines: a short list to look through.
    const auto found = std::find(names_.begin(), names_.end(), name);
    if (found != names_.end())
        return static_cast<std::uint32_t>(found - names_.begin());
    names_.push_back(name);
    return static_cast<std::uint32_t>(names_.size() - 1);
}

} // namespace orvane
