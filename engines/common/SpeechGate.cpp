/*
 * Turns a voice-activity detector's second-based segments into clamped sample ranges and guards
 * every use of a detector behind a timed pause. speechRanges shares one lazily made detector
 * across callers, while each Tracker from track() owns its own detector for one growing recording.
 * Both paths go through made() and pause(), so a failed creation or a failed segmentation anywhere
 * sets the same retryAfter_ deadline, and paused() then turns both away at once. mutex_ covers
 * only the shared fields, and detectorMutex_ serialises the shared detector's calls, so a slow
 * segmentation never blocks paused().
 */
#include "engines/common/SpeechGate.h"

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/common/OrvaneErrorLog.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

namespace orvane {

namespace {

// Rethrows the captured exception only to pick the most specific text: the log form of
// OrvaneError, what() of other standard exceptions, or a fixed phrase.
std::string describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OrvaneError& e) {
        return logDescription(e);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Seconds to a sample index, truncated toward zero; non-finite or huge values
// are held inside the int64_t range before the clamping that follows.
std::int64_t sampleIndex(double seconds)
{
    // NaN appears for a NaN input or for an infinity reaching trunc as NaN; infinities themselves
    // are clamped next.
    const double scaled = std::trunc(seconds * SpeechGate::sampleRate);
    if (std::isnan(scaled)) {
        return 0;
    }
    // Half of the int64_t maximum is used because the maximum itself rounds up to 2^63 as a
    // double, one past the int64_t range, and that conversion would be undefined.
    constexpr double limit = double(std::numeric_limits<std::int64_t>::max() / 2);
    return std::int64_t(std::clamp(scaled, -limit, limit));
}

// The detector's segments of n samples as sample ranges.
std::vector<ChunkPacker::Range> rangesOf(const std::vector<SpeechDetector::Segment>& segments, std::int64_t n)
{
    std::vector<ChunkPacker::Range> ranges;
    ranges.reserve(segments.size());
    for (const auto& segment : segments) {
        ranges.push_back(SpeechGate::range(segment, n));
    }
    return ranges;
}

} // namespace

SpeechGate::SpeechGate(SpeechDetectorFactory makeDetector, const Clock& clock)
    : makeDetector_(std::move(makeDetector))
    , clock_(clock)
{
}

ChunkPacker::Range SpeechGate::range(const SpeechDetector::Segment& segment, std::int64_t n)
{
    // For example, with n = 16000, a segment {-0.5, 2.3} gives {0, 16000}, and {1.0, 0.5} with n =
    // 32000 gives the empty {16000, 16000}.
    const std::int64_t lower = std::clamp<std::int64_t>(sampleIndex(segment.start), 0, n);
    const std::int64_t upper = std::max(std::min(sampleIndex(segment.end), n), lower);
    return {lower, upper};
}

void SpeechGate::pause(const std::string& description)
{
    {
        std::lock_guard lock(mutex_);
        // The pause is written before logging so that other threads see it without waiting for the
        // warning.
        retryAfter_ = clock_.uptime() + retryPauseSeconds;
    }
    CoreLog::warn("Детектор речи недоступен: " + description + " — нарезаю по тишине, повторю попытку позже");
}

bool SpeechGate::paused()
{
    std::lock_guard lock(mutex_);
    // An unset deadline means no failure since the last successful start; an expired one lets
    // callers retry.
    return retryAfter_ && clock_.uptime() < *retryAfter_;
}

std::unique_ptr<SpeechDetector> SpeechGate::made()
{
    std::unique_ptr<SpeechDetector> detector;
    try {
        detector = makeDetector_();
        // A factory that returns null is treated like one that throws, so it also pauses the gate.
        if (!detector) {
            throw OrvaneError::engineUnavailable("no voice activity detector");
        }
    } catch (...) {
        pause(describe(std::current_exception()));
        return nullptr;
    }
    return detector;
}

std::optional<std::vector<ChunkPacker::Range>> SpeechGate::speechRanges(std::span<const float> samples)
{
    if (paused()) {
        return std::nullopt;
    }
    // The detector is copied out under the lock, and the shared_ptr keeps it alive for this call
    // even if vad_ is replaced.
    std::shared_ptr<SpeechDetector> vad;
    {
        std::lock_guard lock(mutex_);
        vad = vad_;
    }
    // Two threads may each make a detector here; the later store wins, and the other one serves
    // only its own call.
    if (!vad) {
        vad = made();
        if (!vad) {
            return std::nullopt;
        }
        std::lock_guard lock(mutex_);
        vad_ = vad;
    }

    {
        std::lock_guard lock(mutex_);
        // Reaching this point means a detector is at hand, so any earlier pause that has expired
        // is forgotten. A detector whose segmentation failed stays in vad_ and is simply retried
        // after the pause.
        retryAfter_.reset();
    }

    std::vector<SpeechDetector::Segment> segments;
    try {
        // Only detectorMutex_ is held during segment, so paused() and pause() stay responsive.
        std::lock_guard detectorLock(detectorMutex_);
        segments = vad->segment(samples);
    } catch (...) {
        pause(describe(std::current_exception()));
        return std::nullopt;
    }
    return rangesOf(segments, std::int64_t(samples.size()));
}

// Hears one recording on a detector of its own.
class SpeechGate::Tracker final : public SpeechTracker {
public:
    explicit Tracker(SpeechGate& gate)
        : gate_(gate)
    {
    }

    std::optional<std::vector<ChunkPacker::Range>> hear(std::span<const float> samples) override
    {
        // The new samples' count is passed on so the ranges are clamped to everything heard so
        // far.
        return answer([&] { return detector_->listen(samples); }, std::int64_t(samples.size()));
    }

    std::optional<std::vector<ChunkPacker::Range>> end() override
    {
        // close hears no new samples, so the count does not grow.
        auto ranges = answer([&] { return detector_->close(); }, 0);
        over_ = true;
        return ranges;
    }

private:
    template <typename Listening>
    std::optional<std::vector<ChunkPacker::Range>> answer(const Listening& listening, std::int64_t more)
    {
        if (over_) {
            return std::nullopt;
        }
        if (!detector_) {
            // The detector is made at the first hear; a pause at that moment ends the tracker for
            // good rather than retrying later.
            detector_ = gate_.paused() ? nullptr : gate_.made();
            if (!detector_) {
                over_ = true;
                return std::nullopt;
            }
        }
        std::vector<SpeechDetector::Segment> segments;
        try {
            segments = listening();
        } catch (...) {
            // Marked over before pausing, so every later hear or end answers none without touching
            // the broken detector.
            over_ = true;
            gate_.pause(describe(std::current_exception()));
            return std::nullopt;
        }
        heard_ += more;
        // heard_ is the total across calls: for example, after hearing 32000 and then 16000
        // samples, every range is clamped to 0 … 48000.
        return rangesOf(segments, heard_);
    }

    SpeechGate& gate_;
    std::unique_ptr<SpeechDetector> detector_;
    std::int64_t heard_ = 0;
    bool over_ = false; // ended, or the detector is unavailable
};

std::unique_ptr<SpeechTracker> SpeechGate::track()
{
    return std::make_unique<Tracker>(*this);
}

} // namespace orvane
