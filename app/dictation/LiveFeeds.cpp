/*
 * Moves recorder samples from the audio thread into the preview and live-decoding sessions; each
 * feed guards its counts and sessions with its own mutex. PreviewFeed copies its session pointer
 * under the lock and feeds outside it. LiveFeed feeds under the lock, and buffers samples in
 * early_ while no session is attached or a replacement is parked, so the session later hears them
 * in order.
 */
#include "app/dictation/LiveFeeds.h"

#include <algorithm>

namespace orvane {

void PreviewFeed::reset()
{
    std::lock_guard lock(mutex_);
    seen_ = 0;
    offset_ = 0;
}

void PreviewFeed::attach(std::shared_ptr<StreamingTranscriptionSession> session)
{
    std::lock_guard lock(mutex_);
    session_ = std::move(session);
    // A session attached after 16000 samples have passed gets offset 16000, the point where its
    // hearing starts.
    offset_ = seen_;
}

std::shared_ptr<StreamingTranscriptionSession> PreviewFeed::take()
{
    std::lock_guard lock(mutex_);
    return std::exchange(session_, nullptr);
}

void PreviewFeed::feed(std::span<const float> samples)
{
    std::shared_ptr<StreamingTranscriptionSession> session;
    {
        std::lock_guard lock(mutex_);
        seen_ += samples.size();
        // The copied shared pointer keeps the session alive even if take() runs during the
        // unlocked feed below.
        session = session_;
    }
    if (session)
        session->feed(samples);
}

std::size_t PreviewFeed::seen() const
{
    std::lock_guard lock(mutex_);
    return seen_;
}

std::size_t PreviewFeed::offset() const
{
    std::lock_guard lock(mutex_);
    return offset_;
}

void LiveFeed::begin()
{
    std::lock_guard lock(mutex_);
    session_.reset();
    parked_.reset();
    collecting_ = true;
    early_.clear();
    seen_ = 0;
}

void LiveFeed::attach(Session session)
{
    std::lock_guard lock(mutex_);
    if (session && !early_.empty())
        session->feed(early_);
    session_ = std::move(session);
    collecting_ = false;
    early_.clear();
    // Releases the buffer's memory, which may have held every sample since the microphone started.
    early_.shrink_to_fit();
}

LiveFeed::Session LiveFeed::detach()
{
    std::lock_guard lock(mutex_);
    collecting_ = false;
    early_.clear();
    early_.shrink_to_fit();
    // A detach between beginSwitch and completeSwitch finds session_ empty and returns the parked
    // replacement instead.
    Session out = session_ ? std::move(session_) : std::move(parked_);
    session_.reset();
    parked_.reset();
    return out;
}

void LiveFeed::feed(std::span<const float> samples)
{
    std::lock_guard lock(mutex_);
    seen_ += samples.size();
    if (session_)
        session_->feed(samples);
    else if (collecting_)
        early_.insert(early_.end(), samples.begin(), samples.end());
}

std::size_t LiveFeed::seen() const
{
    std::lock_guard lock(mutex_);
    return seen_;
}

LiveFeed::Switch LiveFeed::beginSwitch(Session replacement)
{
    std::lock_guard lock(mutex_);
    Switch out{std::move(session_), seen_};
    session_.reset();
    parked_ = std::move(replacement);
    parkedPassed_ = seen_;
    early_.clear();
    // Keeping starts only when a replacement is parked; with none, later samples are just counted.
    collecting_ = parked_ != nullptr;
    return out;
}

void LiveFeed::completeSwitch(std::span<const float> take)
{
    std::lock_guard lock(mutex_);
    // Nothing to do if a detach took the parked session in between.
    if (!parked_)
        return;
    // The min keeps the span in bounds when the take holds fewer samples than had passed at the
    // switch.
    const std::size_t first = std::min(parkedPassed_, take.size());
    if (first > 0)
        parked_->feed(take.first(first));
    if (!early_.empty())
        parked_->feed(early_);
    session_ = std::move(parked_);
    parked_.reset();
    collecting_ = false;
    early_.clear();
    early_.shrink_to_fit();
}

} // namespace orvane
