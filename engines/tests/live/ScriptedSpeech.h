#pragma once

// Speech where a test says it is, as trackers hear it: a tracker knows the
// speech only up to the end of the samples it has heard so far. What the
// trackers heard is recorded (read it once the session's checks have run).

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engines/common/SpeechTracker.h"

namespace orvane::test {

struct ScriptedSpeech {
    std::vector<ChunkPacker::Range> speech;
    bool available = true;
    // The samples heard so far at every answer, of all trackers in turn.
    std::vector<std::size_t> calls;
    // The sizes of each tracker's hearings, one list per tracker made.
    std::vector<std::vector<std::size_t>> hearings;
    // How many trackers heard the end of their recording.
    std::size_t ends = 0;
    std::mutex mutex;

    SpeechTracking tracking()
    {
        return [this] {
            std::lock_guard lock(mutex);
            hearings.emplace_back();
            return std::make_unique<Tracker>(*this, hearings.size() - 1);
        };
    }

    class Tracker final : public SpeechTracker {
    public:
        Tracker(ScriptedSpeech& script, std::size_t index)
            : script_(script)
            , index_(index)
        {
        }
        std::optional<std::vector<ChunkPacker::Range>> hear(std::span<const float> samples) override
        {
            heard_ += samples.size();
            std::lock_guard lock(script_.mutex);
            script_.hearings[index_].push_back(samples.size());
            return script_.answer(heard_);
        }
        std::optional<std::vector<ChunkPacker::Range>> end() override
        {
            std::lock_guard lock(script_.mutex);
            ++script_.ends;
            return script_.answer(heard_);
        }

    private:
        ScriptedSpeech& script_;
        std::size_t index_;
        std::size_t heard_ = 0;
    };

    // Under the lock.
    std::optional<std::vector<ChunkPacker::Range>> answer(std::size_t heard)
    {
        calls.push_back(heard);
        if (!available)
            return std::nullopt;
        std::vector<ChunkPacker::Range> out;
        const auto n = static_cast<std::int64_t>(heard);
        for (const auto& r : speech)
            if (r.start < n)
                out.push_back({r.start, std::min(r.end, n)});
        return out;
    }
};

} // namespace orvane::test
