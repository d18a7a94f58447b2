/*
 * Runs decoding alongside recording: feed appends samples under mutex_ and, every
 * checkEverySamples, posts step to the serial queue, which decodes settled chunks into ledger_ and
 * publishes progress. ledger_, failure_ and the tracker are touched only by the one running step,
 * and by finish after it has set finished_ and drained the queue. finish then cuts the whole take
 * once more, keeps the ledger chunks that cut confirms, decodes the rest with the caller's stop
 * token and hands the texts to assemble_. cancel stops both queued steps and a decode in flight
 * through stopSource_.
 */
#include "engines/live/ChunkedLiveSession.h"

#include <algorithm>

#include "core/common/CoreLog.h"
#include "core/text/ChunkJoiner.h"
#include "core/text/SentenceCase.h"

namespace orvane {

namespace {

// Engines throw OrvaneError; anything else a runtime lets out is an
// unavailable engine, never a crash of the worker.
template <typename Work>
auto guarded(Work&& work)
{
    // OrvaneError passes through as it is, and other standard exceptions become engineUnavailable
    // with their message; anything else is not caught here.
    try {
        return work();
    } catch (const OrvaneError&) {
        throw;
    } catch (const std::exception& error) {
        throw OrvaneError::engineUnavailable(error.what());
    }
}

} // namespace

ChunkedLiveSession::ChunkedLiveSession(ChunkDecoder& engine, TranscriptionOptions options,
    SpeechTracking speechTracking, Assemble assemble, const Clock& clock)
    : engineID_(engine.id())
    , engine_(engine)
    , options_(std::move(options))
    , speechTracking_(std::move(speechTracking))
    , assemble_(std::move(assemble))
    , started_(clock.uptime())
{
}

ChunkedLiveSession::~ChunkedLiveSession()
{
    cancel();
}

void ChunkedLiveSession::feed(std::span<const float> samples)
{
    std::lock_guard lock(mutex_);
    // Once finished or cancelled, later samples are dropped, so finish works on what it was given.
    if (finished_ || cancelled_ || samples.empty())
        return;
    samples_.insert(samples_.end(), samples.begin(), samples.end());
    const auto n = static_cast<std::int64_t>(samples_.size());
    // For example, after feeds total 32000 samples a step for end 32000 is posted; the next is
    // posted only once 64000 or more are held.
    if (n - checkedAt_ < checkEverySamples)
        return;
    checkedAt_ = n;
    // Records the newest end so that older steps still queued can see they are stale and skip.
    latestTrigger_ = n;
    steps_.post([this, n] { step(n); });
}

bool ChunkedLiveSession::stopped() const
{
    std::lock_guard lock(mutex_);
    return cancelled_ || finished_;
}

std::optional<std::string> ChunkedLiveSession::previous() const
{
    // The last committed chunk's text is handed to the engine as context for the next chunk.
    if (ledger_.texts().empty())
        return std::nullopt;
    return ledger_.texts().back();
}

ChunkDecoding ChunkedLiveSession::decode(
    const ChunkPacker::Chunk& chunk, const std::string& label, std::stop_token stop)
{
    return guarded(
        [&] { return engine_.decodeChunk(chunk.audio, chunk.speechSeconds, previous(), options_, label, stop); });
}

std::optional<std::vector<ChunkPacker::Range>> ChunkedLiveSession::hear(std::span<const float> samples)
{
    try {
        if (!tracker_) {
            // The tracker is made lazily; heard_ restarts at 0 so a new tracker hears the take
            // from its first sample.
            tracker_ = speechTracking_ ? speechTracking_() : nullptr;
            heard_ = 0;
        }
        if (!tracker_)
            return std::nullopt;
        // samples is the same take grown further, so only the tail after heard_ is new to the
        // tracker.
        auto found = tracker_->hear(samples.subspan(heard_));
        heard_ = samples.size();
        return found;
    } catch (const std::exception& error) {
        // A throwing factory or tracker is logged and answered as none, which callers treat as
        // detection being unavailable.
        CoreLog::warn(std::string("Детектор речи недоступен: ") + error.what());
        return std::nullopt;
    }
}

std::optional<std::vector<ChunkPacker::Range>> ChunkedLiveSession::hearTheEnd(std::span<const float> samples)
{
    // Catches up on the unheard tail first; when that fails, end is never called.
    if (!hear(samples))
        return std::nullopt;
    // A later finish hears the whole take again.
    const auto tracker = std::move(tracker_);
    try {
        return tracker->end();
    } catch (const std::exception& error) {
        CoreLog::warn(std::string("Детектор речи недоступен: ") + error.what());
        return std::nullopt;
    }
}

void ChunkedLiveSession::step(std::int64_t end)
{
    std::vector<float> copy;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || finished_)
            return;
        // A newer check is queued behind this one: skip rather than fall behind.
        if (end < latestTrigger_)
            return;
        // After one failure, checks stop; finish rethrows that failure.
        if (failure_)
            return;
        // The samples are copied under the lock so detection and decoding run without it, and feed
        // can keep appending.
        copy.assign(samples_.begin(), samples_.begin() + end);
    }
    auto found = hear(copy);
    if (!found) {
        // Stored rather than thrown, because a step has no caller to receive it; finish rethrows
        // it.
        failure_ = OrvaneError::engineUnavailable(detectorUnavailable);
        return;
    }
    // For example, a 64000-sample copy gives a limit of 48000, so speech ending at 50000 waits for
    // a later check. The static_assert keeps this margin at least the settled span, so kept ranges
    // will not change.
    const auto limit = static_cast<std::int64_t>(copy.size()) - endMarginSamples;
    std::vector<ChunkPacker::Range> kept;
    std::copy_if(found->begin(), found->end(), std::back_inserter(kept),
        [&](const ChunkPacker::Range& r) { return r.end <= limit; });
    const auto chunks = ChunkPacker::pack(kept, copy, maxChunkSeconds, sampleRate, ledger_.count());
    // The last chunk may still grow, so only the earlier ones count as finished; for example, 3
    // chunks give indexes 0 and 1.
    const auto finishedCount = chunks.empty() ? std::int64_t{0} : static_cast<std::int64_t>(chunks.size()) - 1;
    const std::stop_token stop = stopSource_.get_token();

    // Chunks already in the ledger are skipped, and min keeps the start from passing
    // finishedCount.
    for (auto i = std::min(finishedCount, ledger_.count()); i < finishedCount; ++i) {
        const auto& chunk = chunks[static_cast<std::size_t>(i)];
        // When the ledger accepts its trial result for this index and end, the chunk is committed
        // without decoding again.
        if (ledger_.takeTrial(i, chunk.end))
            continue;
        // Checked before each decode, so a finish or cancel stops the loop between chunks.
        if (stopped())
            return;
        ChunkDecoding decoded;
        try {
            decoded = decode(chunk, std::to_string(i + 1) + " (во время записи)", stop);
        } catch (const OrvaneError& error) {
            // An error raised by a stop is not kept, so finish does not rethrow a failure that
            // cancelling caused.
            if (!stopped())
                failure_ = error;
            return;
        }
        ledger_.record(decoded.text, decoded.language, chunk.end);
        publishProgress();
    }

    if (!engine_.decodesOnTrial() || chunks.empty())
        return;
    const auto k = static_cast<std::int64_t>(chunks.size()) - 1;
    const auto& last = chunks.back();
    // A trial needs the ledger's consent for this index and end, and at least trialSpeechSeconds
    // of speech in the chunk.
    if (!ledger_.wantsTrial(k, last.end) || last.speechSeconds < trialSpeechSeconds)
        return;
    if (stopped())
        return;
    try {
        auto decoded = decode(last, std::to_string(chunks.size()) + " (на пробу)", stop);
        ledger_.setTrial(k, last.end, decoded.text, decoded.language);
    } catch (const OrvaneError&) {
        return; // a failed trial costs nothing
    }
    publishProgress();
}

void ChunkedLiveSession::publishProgress()
{
    ProgressHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (!progressHandler_ || cancelled_ || finished_)
            return;
        handler = progressHandler_;
    }
    std::vector<std::string> texts = ledger_.texts();
    // Progress is measured in samples up to the last committed end, or up to the trial's end when
    // the trial is the next chunk; for example, 48000 gives 3.0 s.
    std::int64_t covered = ledger_.ends().empty() ? 0 : ledger_.ends().back();
    if (const auto& trial = ledger_.trial(); trial && trial->index == ledger_.count()) {
        texts.push_back(trial->text);
        covered = trial->end;
    }
    const std::string text = SentenceCase::capitalizeSentenceStarts(ChunkJoiner::join(texts, {}));
    handler(LiveProgress{text, static_cast<double>(covered) / sampleRate});
}

Transcript ChunkedLiveSession::finish(std::optional<std::span<const float>> recording, std::stop_token stop)
{
    bool heardIsTheTake = true;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        // A recording at least as long as what was fed replaces it, and heardIsTheTake records
        // whether the fed samples were its prefix. A shorter recording is ignored.
        if (recording && recording->size() >= samples_.size()) {
            heardIsTheTake = std::equal(samples_.begin(), samples_.end(), recording->begin());
            samples_.assign(recording->begin(), recording->end());
        }
    }
    // finished_ is set first so queued steps return at their check, and sync then waits out the
    // one that is running.
    steps_.sync([] {}); // every scheduled step has returned
    if (failure_)
        throw *failure_;
    if (stop.stop_requested())
        throw OrvaneError::cancelled();

    std::vector<float> copy;
    {
        std::lock_guard lock(mutex_);
        copy = samples_;
    }
    if (!heardIsTheTake)
        tracker_.reset(); // the take is not what was fed: a new tracker hears all of it
    const auto found = hearTheEnd(copy);
    if (!found)
        throw OrvaneError::engineUnavailable(detectorUnavailable);
    // The final cut packs the whole take from chunk 0, independent of the ledger.
    const auto chunks = ChunkPacker::pack(*found, copy, maxChunkSeconds, sampleRate, 0);
    std::vector<std::int64_t> finalEnds;
    for (const auto& chunk : chunks)
        finalEnds.push_back(chunk.end);
    // The ledger keeps only the chunks whose ends match the final cut; the returned count of
    // dropped chunks is logged, and those chunks are decoded again below.
    const auto dropped = ledger_.reconcile(finalEnds);
    if (dropped >= 1)
        CoreLog::info(engine_.displayName() + " во время записи: " + std::to_string(dropped)
            + " кусков разошлись с окончательной нарезкой — распознаю заново");

    const auto ready = ledger_.count();
    const auto n = static_cast<std::int64_t>(chunks.size());
    std::int64_t reused = 0;
    // Decoding starts at the first chunk the ledger lacks; errors here, including a stop,
    // propagate out of finish.
    for (auto i = std::min(ready, n); i < n; ++i) {
        const auto& chunk = chunks[static_cast<std::size_t>(i)];
        if (ledger_.takeTrial(i, chunk.end)) {
            ++reused;
            continue;
        }
        auto decoded = decode(chunk, std::to_string(i + 1) + "/" + std::to_string(n) + " (после записи)", stop);
        ledger_.record(decoded.text, decoded.language, chunk.end);
    }
    if (ledger_.count() == 0)
        throw OrvaneError::emptyTranscript();

    // For example, with 3 chunks ready, 1 reused and 5 in all, the report reads "4 из 5 кусков
    // готовы до остановки (1 на пробу)".
    std::string report
        = std::to_string(ready + reused) + " из " + std::to_string(ledger_.count()) + " кусков готовы до остановки";
    if (reused > 0)
        report += " (" + std::to_string(reused) + " на пробу)";
    {
        std::lock_guard lock(mutex_);
        report_ = report;
    }
    CoreLog::info(engine_.displayName() + " во время записи: " + report);
    return assemble_(ledger_.texts(), engineID_, options_, ledger_.language(), started_);
}

void ChunkedLiveSession::cancel()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    // cancelled_ stops queued steps at their checks, and the stop request reaches a decode that is
    // already running.
    stopSource_.request_stop();
}

LiveChunkedTranscription::ProgressHandler ChunkedLiveSession::onProgress() const
{
    std::lock_guard lock(mutex_);
    return progressHandler_;
}

void ChunkedLiveSession::setOnProgress(ProgressHandler handler)
{
    std::lock_guard lock(mutex_);
    progressHandler_ = std::move(handler);
}

void ChunkedLiveSession::waitForChecks()
{
    // An empty task queued behind the pending checks returns only after they have all run.
    steps_.sync([] {});
}

std::string ChunkedLiveSession::report() const
{
    std::lock_guard lock(mutex_);
    return report_;
}

} // namespace orvane
