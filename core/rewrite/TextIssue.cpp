#include "core/rewrite/TextIssue.h"

namespace orvane {

std::string_view TextIssue::caseName() const
{
    switch (kind_) {
    case Case::aiRejected: return "aiRejected";
    case Case::aiFailed: return "aiFailed";
    case Case::aiTimedOut: return "aiTimedOut";
    case Case::aiNotConfigured: return "aiNotConfigured";
    }
    return "unknown";
}

bool TextIssue::isCancellation() const
{
    return kind_ == Case::aiFailed && error_ && error_->kind() == OrvaneError::Case::cancelled;
}

} // namespace orvane
