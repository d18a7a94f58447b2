/*
 * Keeps texts_ and ends_ the same length: record appends to both, a trial reaches them only
 * through record, and reconcile cuts both to the prefix that agrees with the final ends.
 */
#include "core/text/LiveChunkLedger.h"

#include <algorithm>

namespace orvane {

void LiveChunkLedger::record(std::string text, std::optional<std::string> language, std::int64_t end)
{
    texts_.push_back(std::move(text));
    ends_.push_back(end);
    if (!language_)
        language_ = std::move(language);
}

bool LiveChunkLedger::wantsTrial(std::int64_t index, std::int64_t end) const
{
    // A repeat request for the same index and end is refused, so the same growing chunk is not
    // decoded twice.
    return index == count() && (!trial_ || trial_->index != index || trial_->end != end);
}

void LiveChunkLedger::setTrial(
    std::int64_t index, std::int64_t end, std::string text, std::optional<std::string> language)
{
    trial_ = Trial{index, end, std::move(text), std::move(language)};
}

bool LiveChunkLedger::takeTrial(std::int64_t index, std::int64_t end)
{
    if (!trial_ || trial_->index != index || trial_->end != end || index != count())
        return false;
    // The trial is cleared before record commits it, so it never lingers for an index already
    // committed.
    Trial taken = std::move(*trial_);
    trial_.reset();
    record(std::move(taken.text), std::move(taken.language), end);
    return true;
}

std::int64_t LiveChunkLedger::reconcile(const std::vector<std::int64_t>& finalEnds)
{
    // Ends {10, 20, 30} against final {10, 25}: the mismatch is at 1, so 1 is kept and 2 dropped;
    // a longer finalEnds that agrees throughout drops nothing.
    auto mismatch = std::mismatch(ends_.begin(), ends_.end(), finalEnds.begin(), finalEnds.end());
    const auto kept = static_cast<std::int64_t>(mismatch.first - ends_.begin());
    if (kept >= count())
        return 0;
    const std::int64_t dropped = count() - kept;
    texts_.resize(static_cast<std::size_t>(kept));
    ends_.resize(static_cast<std::size_t>(kept));
    trial_.reset();
    return dropped;
}

} // namespace orvane
