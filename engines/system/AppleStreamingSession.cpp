/*
 * Feeds live audio to one recogniser on a worker thread and turns its hypotheses into
 * PartialTranscript updates. feed() queues buffers under the mutex and wakes the worker. run()
 * takes the buffers in order, closes an utterance when the recogniser goes from speech to silence,
 * and publishes through the TranscriptAssembler. finish() closes the input and waits for run() to
 * drain the queue and set ended_, then returns the assembled text or throws for the first problem
 * it finds. cancel() stops the worker without draining; the worker is a jthread started last in
 * the constructor, and the destructor cancels and joins it.
 */
#include "engines/system/AppleStreamingSession.h"

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"

namespace orvane {

AppleStreamingSession::AppleStreamingSession(
    std::unique_ptr<IncrementalRecognizer> recognizer, std::string engineID, const Clock& clock)
    : recognizer_(std::move(recognizer))
    , engineID_(std::move(engineID))
    , clock_(clock)
    , started_(clock.uptime())
    , worker_([this] { run(); })
{
}

AppleStreamingSession::~AppleStreamingSession()
{
    // Cancel first so the worker's wait wakes and the loop exits; joining without it could block
    // for as long as no input arrives.
    cancel();
    if (worker_.joinable())
        worker_.join();
}

void AppleStreamingSession::feed(std::span<const float> samples)
{
    if (samples.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        if (finished_)
            return;
        input_.emplace_back(samples.begin(), samples.end());
        // The queue holds at most 64 buffers, so the 65th pushes out the oldest. The warning is
        // logged once, and lostAudio_ later makes finish() throw.
        if (input_.size() > keptBuffers) {
            input_.pop_front();
            if (!lostAudio_)
                CoreLog::warn("Живой текст не успевает: часть звука пропущена");
            lostAudio_ = true;
        }
    }
    changed_.notify_all();
}

void AppleStreamingSession::publish(double start, double end, const std::string& text, bool isFinal)
{
    PartialTranscript update;
    {
        std::lock_guard lock(mutex_);
        assembler_.add(start, end, text, isFinal);
        const auto split = assembler_.split();
        // Built under the lock because finish() reads the assembler under the same mutex. The
        // update is yielded only after the lock is released.
        update = PartialTranscript{split.finalText, split.volatileText, assembler_.pieces()};
    }
    updates_.yield(std::move(update));
}

void AppleStreamingSession::run()
{
    constexpr double rate = 16000;
    // Counts the samples processed so far; times are heard / 16000, so 24000 samples give 1.5
    // seconds.
    std::int64_t heard = 0;
    double utteranceStart = 0;
    bool wasInSpeech = false;
    std::string lastVolatile;
    try {
        recognizer_->start();
        while (true) {
            std::vector<float> buffer;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return cancelled_ || !input_.empty() || finished_; });
                // A cancel exits at once, dropping queued audio and the open utterance's text.
                if (cancelled_)
                    break;
                // An empty queue after waking means finish() was called and all input has been
                // heard, so the last utterance is ended and settled.
                if (input_.empty()) {
                    lock.unlock();
                    recognizer_->end();
                    const std::string text = recognizer_->hypothesis();
                    if (!text.empty())
                        publish(utteranceStart, static_cast<double>(heard) / rate, text, true);
                    break;
                }
                buffer = std::move(input_.front());
                input_.pop_front();
            }
            // The recogniser runs outside the lock so feed() is never held up by decoding.
            recognizer_->process(buffer);
            heard += static_cast<std::int64_t>(buffer.size());
            const double now = static_cast<double>(heard) / rate;
            const bool inSpeech = recognizer_->inSpeech();
            // Speech turned to silence: the utterance is settled from utteranceStart to now, and a
            // new one starts at that same time.
            if (wasInSpeech && !inSpeech) {
                recognizer_->end();
                const std::string text = recognizer_->hypothesis();
                if (!text.empty())
                    publish(utteranceStart, now, text, true);
                recognizer_->start();
                utteranceStart = now;
                lastVolatile.clear();
            } else {
                const std::string text = recognizer_->hypothesis();
                // Only a non-empty hypothesis that differs from the last one is published, so
                // identical partials are not repeated.
                if (!text.empty() && text != lastVolatile) {
                    publish(utteranceStart, now, text, false);
                    lastVolatile = text;
                }
            }
            wasInSpeech = inSpeech;
        }
    } catch (const std::exception& error) {
        // The message is kept for finish(). ended_ is still set below so that a waiting finish()
        // returns.
        std::lock_guard lock(mutex_);
        failure_ = error.what();
    }
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
    updates_.finish();
}

Transcript AppleStreamingSession::finish(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    finished_ = true;
    changed_.notify_all();
    // Returns when the worker has ended or the stop token fires. On a stop, ended_ is false and
    // the call reports cancelled, while the worker goes on draining the queue.
    changed_.wait(lock, stop, [&] { return ended_; });
    if (!ended_)
        throw OrvaneError::cancelled();
    // Checked in this order: cancel, recogniser failure, lost audio, then blank text.
    if (cancelled_)
        throw OrvaneError::cancelled();
    if (failure_)
        throw OrvaneError::engineUnavailable("Распознавание Linux не сработало (" + *failure_ + ").");
    if (lostAudio_)
        throw OrvaneError::engineUnavailable("Живой текст пропустил часть звука");
    const std::string text = assembler_.text();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        throw OrvaneError::emptyTranscript();
    // A live session gives no detected language.
    return Transcript{text, engineID_, std::nullopt, clock_.uptime() - started_, std::nullopt};
}

void AppleStreamingSession::cancel()
{
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        cancelled_ = true;
    }
    changed_.notify_all();
    updates_.finish();
}

} // namespace orvane
