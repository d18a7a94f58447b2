/*
 * Tests the blocking stream that carries values between threads, then runs a whole live pass. In
 * that pass a fake streaming session publishes a partial transcript after each recognized result,
 * and a fake chunked session reports decoded progress through its handler. The preview composer
 * then merges the last partial with that progress. Each reading loop here ends only because finish
 * was called before it reads, so the queued values are drained and the next read yields nullopt.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/text/AsyncStream.h"
#include "core/text/LiveChunkedTranscription.h"
#include "core/text/LivePreviewComposer.h"
#include "core/text/StreamingTranscription.h"
#include "core/text/TranscriptAssembler.h"

using namespace orvane;

TEST(AsyncStream, DeliversValuesInOrderThenEnds)
{
    AsyncStream<int> stream;
    // The producer runs on its own thread; the jthread joins when the test's scope ends.
    std::jthread producer([&] {
        for (int i = 1; i <= 3; ++i)
            stream.yield(i);
        stream.finish();
        stream.yield(4); // after the end: dropped
    });
    std::vector<int> received;
    // next waits until a value or the end arrives. The default stop token can never be stopped, so
    // no cancellation applies.
    while (auto value = stream.next({}))
        received.push_back(*value);
    EXPECT_EQ(received, (std::vector<int>{1, 2, 3}));
    // Once the stream has ended and is drained, further reads keep returning nullopt.
    EXPECT_EQ(stream.next({}), std::nullopt);
}

TEST(AsyncStream, AStopRequestEndsTheWaitWithCancelled)
{
    AsyncStream<int> stream;
    std::stop_source stop;
    // The stop may land before or during the wait; in either case next must throw the cancelled
    // error.
    std::jthread canceller([&] { stop.request_stop(); });
    try {
        stream.next(stop.get_token());
        FAIL() << "expected a cancellation";
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error, OrvaneError::cancelled());
    }
    // Values that are already there are still handed out after a stop.
    stream.yield(7);
    EXPECT_EQ(stream.next(stop.get_token()), 7);
}

namespace {

// A streaming session as a recognizer back-end builds one: one assembler,
// a partial transcript published after every result, the assembled text at the end.
class FakeStreamingSession : public StreamingTranscriptionSession {
public:
    AsyncStream<PartialTranscript>& updates() override { return updates_; }
    void feed(std::span<const float> samples) override { fed_ += samples.size(); }
    Transcript finish(std::stop_token) override
    {
        // Ending the updates stream first lets a reader drain every published partial and then
        // stop.
        updates_.finish();
        return Transcript{assembler_.text(), "fake", std::nullopt, 0, std::nullopt};
    }
    void cancel() override { updates_.finish(); }

    // Plays a recognizer callback. The result goes into the assembler, the assembler's text is
    // split into final and volatile parts, and that split plus all timed pieces is published as
    // one partial transcript.
    void recognized(double start, double end, std::string_view text, bool isFinal)
    {
        assembler_.add(start, end, text, isFinal);
        auto split = assembler_.split();
        updates_.yield(PartialTranscript{split.finalText, split.volatileText, assembler_.pieces()});
    }

    // Counts the samples fed, so the test can check they all arrived.
    std::size_t fed_ = 0;

private:
    TranscriptAssembler assembler_;
    AsyncStream<PartialTranscript> updates_;
};

class FakeLiveSession : public LiveChunkedTranscription {
public:
    std::string engineID() const override { return "fake-live"; }
    void feed(std::span<const float>) override
    {
        // Each feed reports the same fixed progress, covering up to 4.0 seconds, but only if a
        // handler has been set.
        if (handler_)
            handler_(LiveProgress{"Раз два", 4.0});
    }
    Transcript finish(std::optional<std::span<const float>>, std::stop_token) override
    {
        return Transcript{"Раз два три", engineID(), std::nullopt, 0, std::nullopt};
    }
    void cancel() override { }
    ProgressHandler onProgress() const override { return handler_; }
    void setOnProgress(ProgressHandler handler) override { handler_ = std::move(handler); }
    std::string report() const override { return "1 chunk ready"; }

private:
    ProgressHandler handler_;
};

} // namespace

TEST(LiveTranscription, StreamingRevisionsAndDecodedProgressMakeTheLiveText)
{
    FakeStreamingSession streaming;
    FakeLiveSession live;
    std::optional<LiveProgress> progress;
    live.setOnProgress([&](const LiveProgress& p) { progress = p; });

    const std::vector<float> samples(1600, 0.0f);
    streaming.feed(samples);
    live.feed(samples);
    // One final result and two tentative ones: the last partial should hold "раз" as settled and
    // "два три" as volatile.
    streaming.recognized(0.0, 2.0, "раз", true);
    streaming.recognized(2.5, 3.5, "два", false);
    streaming.recognized(3.5, 5.0, "три", false);
    Transcript final = streaming.finish({});

    std::optional<PartialTranscript> latest;
    // Drains every published partial and keeps only the last.
    while (auto update = streaming.updates().next({}))
        latest = *update;
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->settled, "раз");
    EXPECT_EQ(latest->volatileText, "два три");
    EXPECT_EQ(final.text, "раз два три");
    EXPECT_EQ(streaming.fed_, samples.size());

    ASSERT_TRUE(progress);
    // The offset 1.0 puts the piece middles at 2.0, 4.0 and 5.25. Against the covered end 4.0 only
    // the first is dropped, so "два три" stays volatile beside the decoded "Раз два".
    auto composed = LivePreviewComposer::compose(progress, latest->pieces, 1.0);
    EXPECT_EQ(composed, (LivePreviewComposer::Composition{"Раз два", "два три"}));
    EXPECT_EQ(live.finish(std::nullopt, {}).text, "Раз два три");
}
