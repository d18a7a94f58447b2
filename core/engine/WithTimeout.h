#pragma once

// Races a piece of work against a time limit and the caller's cancellation.
//
// The work runs on a worker thread of its own and receives a stop token that
// is requested when the race is lost. The caller waits for the first of: the
// work's result, the limit, its own stop request, and returns at once; an
// abandoned worker is never joined on the caller's thread, so the work must
// own what it touches (capture by value or shared pointer).

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <variant>

#include "core/common/OrvaneError.h"

namespace orvane {

namespace detail {

// Clamps a limit to a finite, representable number of seconds; logs what it changed.
std::chrono::steady_clock::duration clampedLimit(double seconds);

struct Nothing { };

// Decided exactly once, by the first of work, timer and caller's cancellation.
template <typename T>
class TimeoutRace {
public:
    using Outcome = std::variant<T, std::exception_ptr>;

    void finish(Outcome outcome)
    {
        {
            std::lock_guard lock(mutex_);
            if (outcome_)
                return;
            outcome_ = std::move(outcome);
        }
        if (std::holds_alternative<std::exception_ptr>(*outcome_))
            workStop_.request_stop();
        decided_.notify_all();
    }

    // Waits until decided or until the deadline; a deadline that passes first decides a time-out.
    Outcome wait(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(mutex_);
        if (!decided_.wait_until(lock, deadline, [&] { return outcome_.has_value(); })) {
            lock.unlock();
            finish(std::make_exception_ptr(OrvaneError::timeout()));
            lock.lock();
        }
        return std::move(*outcome_);
    }

    std::stop_token workToken() const { return workStop_.get_token(); }

private:
    std::mutex mutex_;
    std::condition_variable decided_;
    std::optional<Outcome> outcome_;
    std::stop_source workStop_;
};

} // namespace detail

template <typename Work>
auto withTimeout(double seconds, Work work, std::stop_token caller = {}) -> std::invoke_result_t<Work, std::stop_token>
{
    using Result = std::invoke_result_t<Work, std::stop_token>;
    using Stored = std::conditional_t<std::is_void_v<Result>, detail::Nothing, Result>;
    auto race = std::make_shared<detail::TimeoutRace<Stored>>();
    const auto deadline = std::chrono::steady_clock::now() + detail::clampedLimit(seconds);

    std::stop_callback onCancel(caller, [race] { race->finish(std::make_exception_ptr(OrvaneError::cancelled())); });
    if (!caller.stop_requested()) {
        std::thread([race, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work(race->workToken());
                    race->finish(detail::Nothing{});
                } else {
                    race->finish(work(race->workToken()));
                }
            } catch (...) {
                race->finish(std::current_exception());
            }
        }).detach();
    }

    auto outcome = race->wait(deadline);
    if (auto* error = std::get_if<std::exception_ptr>(&outcome))
        std::rethrow_exception(*error);
    if constexpr (!std::is_void_v<Result>)
        return std::move(std::get<Stored>(outcome));
}

} // namespace orvane
