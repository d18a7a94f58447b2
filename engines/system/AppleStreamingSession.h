#pragma once

// Live text from the system recogniser while the user speaks. Fed samples
// wait in a queue that keeps the 64 newest buffers; a worker hears them in
// order, and every change of the recogniser's hypothesis becomes an update:
// the text of the utterance in progress is volatile, an utterance that ended
// (the recogniser hears silence again) is settled. The updates keep the 8
// newest unread values. Audio dropped from a full queue, or a recogniser
// failure, fails finish() instead of passing for a complete text.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/common/Clock.h"
#include "core/text/StreamingTranscription.h"
#include "core/text/TranscriptAssembler.h"
#include "engines/system/IncrementalRecognizer.h"

namespace orvane {

class AppleStreamingSession final : public StreamingTranscriptionSession {
public:
    static constexpr std::size_t keptUpdates = 8;
    static constexpr std::size_t keptBuffers = 64;

    AppleStreamingSession(std::unique_ptr<IncrementalRecognizer> recognizer, std::string engineID,
        const Clock& clock = SystemClock::shared());
    ~AppleStreamingSession() override;

    AsyncStream<PartialTranscript>& updates() override { return updates_; }
    // Returns at once; ignored after finish() or cancel().
    void feed(std::span<const float> samples) override;
    // The whole session's text. Throws OrvaneError: engineUnavailable when
    // audio was lost or the recogniser failed, emptyTranscript when nothing
    // was recognised, cancelled when stopped while waiting.
    Transcript finish(std::stop_token stop) override;
    void cancel() override;

private:
    void run();
    void publish(double start, double end, const std::string& text, bool isFinal);

    std::unique_ptr<IncrementalRecognizer> recognizer_;
    const std::string engineID_;
    const Clock& clock_;
    const double started_;
    AsyncStream<PartialTranscript> updates_{keptUpdates};

    std::mutex mutex_; // guards the fields down to failure_
    std::condition_variable_any changed_;
    std::deque<std::vector<float>> input_;
    bool finished_ = false;
    bool cancelled_ = false;
    bool ended_ = false; // the worker is done
    bool lostAudio_ = false;
    std::optional<std::string> failure_;
    TranscriptAssembler assembler_;

    std::jthread worker_; // last: started once the fields above exist
};

} // namespace orvane
