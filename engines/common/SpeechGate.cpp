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
    const double scaled = std::trunc(seconds * SpeechGate::sampleRate);
    if (std::isnan(scaled)) {
        return 0;
    }
    constexpr double limit = double(std::numeric_limits<std::int64_t>::max() / 2);
    return std::int64_t(std::clamp(scaled, -limit, limit));
}

} // namespace

SpeechGate::SpeechGate(SpeechDetectorFactory makeDetector, const Clock& clock)
    : makeDetector_(std::move(makeDetector))
    , clock_(clock)
{
}

ChunkPacker::Range SpeechGate::range(const SpeechDetector::Segment& segment, std::int64_t n)
{
    const std::int64_t lower = std::clamp<std::int64_t>(sampleIndex(segment.start), 0, n);
    const std::int64_t upper = std::max(std::min(sampleIndex(segment.end), n), lower);
    return {lower, upper};
}

void SpeechGate::pause(const std::string& description)
{
    {
        std::lock_guard lock(mutex_);
        retryAfter_ = clock_.uptime() + retryPauseSeconds;
    }
    CoreLog::warn("Детектор речи недоступен: " + description + " — нарезаю по тишине, повторю попытку позже");
}

std::optional<std::vector<ChunkPacker::Range>> SpeechGate::speechRanges(std::span<const float> samples)
{
    std::shared_ptr<SpeechDetector> vad;
    {
        std::lock_guard lock(mutex_);
        if (retryAfter_ && clock_.uptime() < *retryAfter_) {
            return std::nullopt;
        }
        vad = vad_;
    }

    if (!vad) {
        try {
            vad = makeDetector_();
            if (!vad) {
                throw OrvaneError::engineUnavailable("no voice activity detector");
            }
        } catch (...) {
            pause(describe(std::current_exception()));
            return std::nullopt;
        }
        std::lock_guard lock(mutex_);
        vad_ = vad;
    }

    {
        std::lock_guard lock(mutex_);
        retryAfter_.reset();
    }

    std::vector<SpeechDetector::Segment> segments;
    try {
        std::lock_guard detectorLock(detectorMutex_);
        segments = vad->segment(samples);
    } catch (...) {
        pause(describe(std::current_exception()));
        return std::nullopt;
    }

    std::vector<ChunkPacker::Range> ranges;
    ranges.reserve(segments.size());
    const auto n = std::int64_t(samples.size());
    for (const auto& segment : segments) {
        ranges.push_back(range(segment, n));
    }
    return ranges;
}

} // namespace orvane
