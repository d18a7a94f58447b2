#pragma once

// The serial queue every start, stop, cancel, pause and resume of the
// recorder goes through, so that they happen in the order they were asked
// for: a stop asked for right after a start waits for the start.

#include <memory>
#include <string>

#include "core/common/SerialQueue.h"

namespace orvane {

class AudioQueue {
public:
    virtual ~AudioQueue() = default;
    virtual void async(Task task) = 0;
    // Runs the task after those queued before it and waits for it.
    virtual void sync(const Task& task) = 0;
};

// The application's: one worker thread, "orvane.audio".
class SerialAudioQueue final : public AudioQueue {
public:
    explicit SerialAudioQueue(std::string name = "orvane.audio")
        : queue_(std::move(name))
    {
    }
    void async(Task task) override { queue_.post(std::move(task)); }
    void sync(const Task& task) override { queue_.sync(task); }

private:
    SerialQueue queue_;
};

// Runs each task at once on the caller's thread (tests).
class InlineAudioQueue final : public AudioQueue {
public:
    void async(Task task) override { task(); }
    void sync(const Task& task) override { task(); }
};

} // namespace orvane
