#pragma once

// Decoding while the user is still speaking. The recording's samples are fed
// in as they arrive; every 2 s of new audio a check has the speech tracker
// hear the new samples (each sample is looked at once, so a check late in a
// long take costs no more than an early one), packs the speech that ended at
// least 1 s before the checked end into chunks of at most 15 s and has the
// engine decode the finished ones, one at a time, on the session's own worker
// (the growing last chunk may be decoded on trial once it holds 3 s of
// speech). At the stop the chunks are compared with a final cut of the whole
// take, where the tracker hears the rest and the end: confirmed chunks are
// kept, only the rest is decoded, and the texts are assembled into one
// transcript.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "core/common/Clock.h"
#include "core/common/OrvaneError.h"
#include "core/common/SerialQueue.h"
#include "core/text/ChunkPacker.h"
#include "core/text/LiveChunkLedger.h"
#include "core/text/LiveChunkedTranscription.h"
#include "engines/common/ChunkDecoder.h"
#include "engines/common/SpeechTracker.h"

namespace orvane {

class ChunkedLiveSession final : public LiveChunkedTranscription {
public:
    // Joins the committed chunk texts into the transcript; `started` is the
    // clock's uptime when the session was made.
    using Assemble = std::function<Transcript(const std::vector<std::string>& texts, const std::string& engineID,
        const TranscriptionOptions& options, const std::optional<std::string>& language, double started)>;

    static constexpr std::int64_t checkEverySamples = 32000;
    static constexpr std::int64_t endMarginSamples = 16000;
    static constexpr double maxChunkSeconds = 15;
    static constexpr double trialSpeechSeconds = 3.0;
    static constexpr double sampleRate = 16000;
    static_assert(endMarginSamples >= SpeechTracker::settledSamples, "the kept speech is settled");

    // The engine must outlive the session. `speechTracking` gives the
    // session's tracker at its first check; none: detection is unavailable.
    ChunkedLiveSession(ChunkDecoder& engine, TranscriptionOptions options, SpeechTracking speechTracking,
        Assemble assemble, const Clock& clock = SystemClock::shared());
    // Cancels, and waits for a decode in flight to return.
    ~ChunkedLiveSession() override;

    std::string engineID() const override { return engineID_; }
    void feed(std::span<const float> samples) override;
    Transcript finish(std::optional<std::span<const float>> recording, std::stop_token stop) override;
    void cancel() override;
    ProgressHandler onProgress() const override;
    void setOnProgress(ProgressHandler handler) override;
    std::string report() const override;

    // Waits until every check scheduled so far has run.
    void waitForChecks();

    // The detector's failure text.
    static constexpr const char* detectorUnavailable = "детектор пауз недоступен";

private:
    void step(std::int64_t end);
    bool stopped() const;
    std::optional<std::string> previous() const;
    ChunkDecoding decode(const ChunkPacker::Chunk& chunk, const std::string& label, std::stop_token stop);
    // Has the tracker hear the samples it has not heard yet.
    std::optional<std::vector<ChunkPacker::Range>> hear(std::span<const float> samples);
    // The final cut's speech: the tracker hears the rest and the end.
    std::optional<std::vector<ChunkPacker::Range>> hearTheEnd(std::span<const float> samples);
    void publishProgress();

    const std::string engineID_;
    ChunkDecoder& engine_;
    const TranscriptionOptions options_;
    const SpeechTracking speechTracking_;
    const Assemble assemble_;
    const double started_;

    mutable std::mutex mutex_; // guards the fields down to report_
    std::vector<float> samples_;
    std::int64_t checkedAt_ = 0;
    std::int64_t latestTrigger_ = 0;
    bool finished_ = false;
    bool cancelled_ = false;
    ProgressHandler progressHandler_;
    std::string report_ = "—";

    // Touched by one step at a time, and by finish() only after the steps drained.
    LiveChunkLedger ledger_;
    std::optional<OrvaneError> failure_;
    std::unique_ptr<SpeechTracker> tracker_;
    std::size_t heard_ = 0; // samples the tracker has heard

    std::stop_source stopSource_;      // reaches a decode in flight on cancel()
    SerialQueue steps_{"live-chunks"}; // last: drained before the fields above go
};

} // namespace orvane
