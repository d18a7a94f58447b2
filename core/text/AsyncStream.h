#pragma once

// A sequence of values handed over time from producers on any thread to one
// consumer, in order. The consumer blocks for the next value; the producer
// ends the sequence with finish().

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

#include "core/common/OrvaneError.h"

namespace orvane {

template <typename T>
class AsyncStream {
public:
    AsyncStream() = default;
    // Keeps at most the `keepNewest` newest unread values: yielding to a full
    // stream drops the oldest (0 keeps all).
    explicit AsyncStream(std::size_t keepNewest)
        : keepNewest_(keepNewest)
    {
    }
    AsyncStream(const AsyncStream&) = delete;
    AsyncStream& operator=(const AsyncStream&) = delete;

    // Appends a value; ignored once the stream is finished.
    void yield(T value)
    {
        {
            std::lock_guard lock(mutex_);
            if (finished_)
                return;
            values_.push_back(std::move(value));
            if (keepNewest_ > 0 && values_.size() > keepNewest_)
                values_.pop_front();
        }
        changed_.notify_all();
    }

    // Ends the sequence; values already yielded are still delivered.
    void finish()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
    }

    // The next value, or nothing once the stream is finished and drained.
    // Throws OrvaneError::cancelled() when `stop` is requested first.
    std::optional<T> next(std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop, [this] { return !values_.empty() || finished_; });
        if (values_.empty()) {
            if (finished_)
                return std::nullopt;
            throw OrvaneError::cancelled();
        }
        T value = std::move(values_.front());
        values_.pop_front();
        return value;
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<T> values_;
    bool finished_ = false;
    std::size_t keepNewest_ = 0;
};

} // namespace orvane
