#pragma once

// The consent gate of the error reporter: holds reports while the user has
// not decided, passes them while reporting is on, drops them while it is off.
// A start of the report client takes a ticket; a switch-off during the start
// takes it away, so the late start knows to close the client again.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvane {

enum class ReportSwitch { undecided, on, off };

template <typename Element>
class ReportGate {
public:
    explicit ReportGate(std::size_t capacity)
        : capacity_(capacity)
    {
    }

    ReportSwitch current() const
    {
        std::lock_guard lock(mutex_);
        return current_;
    }
    std::size_t queued() const
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

    // on: true (send it). off: false. undecided: queued while there is room
    // (a full queue drops the newcomer), false either way.
    bool admit(Element element)
    {
        std::lock_guard lock(mutex_);
        switch (current_) {
        case ReportSwitch::on: return true;
        case ReportSwitch::off: return false;
        case ReportSwitch::undecided:
            if (queue_.size() < capacity_)
                queue_.push_back(std::move(element));
            return false;
        }
        return false;
    }

    // A ticket for a start, or nothing when already on or a start runs.
    std::optional<std::uint64_t> beginTurnOn()
    {
        std::lock_guard lock(mutex_);
        if (current_ == ReportSwitch::on || turningOn_)
            return std::nullopt;
        if (nextTicket_ == UINT64_MAX)
            throw std::overflow_error("report gate ticket overflow");
        turningOn_ = ++nextTicket_;
        return turningOn_;
    }

    // The queued elements, oldest first, when the start still holds its
    // ticket (the gate is then on); nothing when a switch-off overtook it.
    std::optional<std::vector<Element>> finishTurnOn(std::uint64_t ticket)
    {
        std::lock_guard lock(mutex_);
        if (!turningOn_ || *turningOn_ != ticket)
            return std::nullopt;
        current_ = ReportSwitch::on;
        turningOn_.reset();
        std::vector<Element> out = std::move(queue_);
        queue_.clear();
        return out;
    }

    // Off: the queue is dropped and a start in progress loses its ticket.
    ReportSwitch turnOff()
    {
        std::lock_guard lock(mutex_);
        const ReportSwitch previous = current_;
        current_ = ReportSwitch::off;
        queue_.clear();
        turningOn_.reset();
        return previous;
    }

private:
    mutable std::mutex mutex_;
    std::size_t capacity_;
    ReportSwitch current_ = ReportSwitch::undecided;
    std::vector<Element> queue_;
    std::optional<std::uint64_t> turningOn_;
    std::uint64_t nextTicket_ = 0;
};

} // namespace orvane
