/*
 * Names a TextIssue's case through the CaseNames table and tells a cancellation apart from a real
 * failure.
 */
#include "core/rewrite/TextIssue.h"

namespace orvane {

std::string_view TextIssue::caseName() const
{
    return orvane::caseName(kind_);
}

bool TextIssue::isCancellation() const
{
    return kind_ == Case::aiFailed && error_ && error_->kind() == OrvaneError::Case::cancelled;
}

} // namespace orvane
