/*
 * Tests ChunkedLiveSession, which takes recorded audio in blocks and asks a speech tracker at
 * regular checks where speech stretches have ended. It decodes finished chunks while recording
 * goes on. At finish it cuts the whole take once more, keeps decodes that match that final cut,
 * decodes the rest and hands the texts to an assembler. A FakeDecoder records each call and can
 * fail or hold one. ScriptedSpeech supplies scripted speech ranges and records what each check and
 * tracker heard. The fixture's assembler joins texts with spaces and remembers them, and a CoreLog
 * sink collects every log line for the report checks.
 */
#include <algorithm>
#include <condition_variable>
#include <map>
#include <numeric>
#include <set>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "core/common/CoreLog.h"
#include "engines/live/ChunkedLiveSession.h"
#include "engines/tests/live/ScriptedSpeech.h"

namespace orvane {
namespace {

// One second of samples at 16 kHz; ranges and block sizes below are written as multiples of it.
constexpr std::int64_t second = 16000;

// A decoder the test steers: it answers "w<n>" for its n-th call (or a
// scripted text), can fail a call, and can hold a call until released.
class FakeDecoder final : public ChunkDecoder {
public:
    // One record per decode call, kept in call order; the label shows how the session classed the
    // chunk.
    struct Call {
        std::size_t samples;
        double speechSeconds;
        std::optional<std::string> previous;
        std::string label;
    };

    std::string id() const override { return "local.fake"; }
    std::string displayName() const override { return "Фейк"; }
    bool isLocal() const override { return true; }
    Transcript transcribe(const AudioClip&, const TranscriptionOptions&, std::stop_token) override
    {
        // A call here surfaces as an error, since these tests expect only chunk decodes.
        throw OrvaneError::engineUnavailable("whole clips are not used here");
    }
    // Tests turn this off to get only decodes of finished chunks during recording; with it on,
    // chunks are decoded on trial and a matching trial is reused at the stop.
    bool decodesOnTrial() const override { return trial; }
    std::unique_ptr<LiveChunkedTranscription> startLive(const TranscriptionOptions&) override { return nullptr; }

    ChunkDecoding decodeChunk(std::span<const float> audio, double speechSeconds,
        const std::optional<std::string>& previous, const TranscriptionOptions&, const std::string& label,
        std::stop_token stop) override
    {
        std::unique_lock lock(mutex);
        calls.push_back({audio.size(), speechSeconds, previous, label});
        // The 1-based number of this call, which is the key into failures and throwsPlain and the
        // n in its answer.
        const auto n = calls.size();
        changed.notify_all();
        // Waits while held; a stop request also wakes it, and a stop that comes while still held
        // ends the call as cancelled.
        changed.wait(lock, stop, [&] { return !holding; });
        if (stop.stop_requested() && holding)
            throw OrvaneError::cancelled();
        if (failures.count(n))
            throw failures.at(n);
        if (throwsPlain.count(n))
            throw std::runtime_error("runtime failure");
        // The call number in the text shows which decode produced each chunk of the final
        // transcript.
        return {"w" + std::to_string(n), language};
    }

    void hold()
    {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        changed.notify_all();
    }
    // Wakes on each new call, since decodeChunk notifies before it blocks.
    void waitForCalls(std::size_t count)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return calls.size() >= count; });
    }
    std::vector<std::string> labels()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& c : calls)
            out.push_back(c.label);
        return out;
    }

    bool trial = true;
    std::optional<std::string> language = "ru";
    std::map<std::size_t, OrvaneError> failures;
    std::set<std::size_t> throwsPlain;
    std::vector<Call> calls;
    std::mutex mutex;
    std::condition_variable_any changed;
    bool holding = false;
};

struct Assembled {
    std::vector<std::string> texts;
    std::optional<std::string> language;
};

class ChunkedLiveSessionTest : public ::testing::Test {
protected:
    ChunkedLiveSessionTest()
    {
        CoreLog::setSink([this](CoreLog::Level, std::string_view line) {
            std::lock_guard lock(logMutex);
            log.emplace_back(line);
        });
    }
    ~ChunkedLiveSessionTest() override { CoreLog::setSink({}); }

    std::unique_ptr<ChunkedLiveSession> start()
    {
        // The assembler keeps the texts and language for the asserts and joins the texts with
        // single spaces.
        return std::make_unique<ChunkedLiveSession>(decoder, TranscriptionOptions{}, gate.tracking(),
            [this](const std::vector<std::string>& texts, const std::string& engineID, const TranscriptionOptions&,
                const std::optional<std::string>& language, double) {
                assembled = Assembled{texts, language};
                std::string joined;
                for (const auto& t : texts)
                    joined += (joined.empty() ? "" : " ") + t;
                return Transcript{joined, engineID, language, 0, std::nullopt};
            });
    }

    // Feeds `seconds` of audio in half-second blocks, letting each check run.
    void feed(ChunkedLiveSession& session, double seconds)
    {
        const std::vector<float> block(static_cast<std::size_t>(second / 2), 0.01f);
        for (int i = 0; i < static_cast<int>(seconds * 2); ++i) {
            session.feed(block);
            // Waiting for each check before the next block keeps the count and timing of checks
            // fixed.
            session.waitForChecks();
        }
    }

    bool logged(const std::string& line)
    {
        std::lock_guard lock(logMutex);
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    FakeDecoder decoder;
    test::ScriptedSpeech gate;
    std::optional<Assembled> assembled;
    std::mutex logMutex;
    std::vector<std::string> log;
};

// Three 10 s stretches of speech with half-second pauses: three chunks.
const std::vector<ChunkPacker::Range> threeStretches
    = {{second / 2, 21 * second / 2}, {11 * second, 21 * second}, {43 * second / 2, 63 * second / 2}};

TEST_F(ChunkedLiveSessionTest, ShortTakeRunsNoCheckAndDecodesEverythingAfterTheStop)
{
    // Speech from 0.25 to 1 s in a 1.5 s take is too short for any check, so the only decode is
    // after the stop.
    gate.speech = {{second / 4, second}};
    auto session = start();
    feed(*session, 1.5);
    EXPECT_TRUE(gate.calls.empty());
    const auto transcript = session->finish(std::nullopt, {});
    EXPECT_EQ(decoder.labels(), std::vector<std::string>{"1/1 (после записи)"});
    EXPECT_EQ(transcript.text, "w1");
    EXPECT_EQ(transcript.engineID, "local.fake");
    EXPECT_EQ(session->report(), "0 из 1 кусков готовы до остановки");
    EXPECT_TRUE(logged("Фейк во время записи: 0 из 1 кусков готовы до остановки"));
}

TEST_F(ChunkedLiveSessionTest, FinishedChunksAreDecodedDuringTheRecordingAndTrialsReused)
{
    gate.speech = threeStretches;
    auto session = start();
    feed(*session, 34);
    EXPECT_EQ(decoder.labels(), (std::vector<std::string>{"1 (на пробу)", "2 (на пробу)", "3 (на пробу)"}));
    const auto transcript = session->finish(std::nullopt, {});
    // The trial of the third chunk matched the final cut and was kept, so the stop added no
    // decode.
    EXPECT_EQ(decoder.calls.size(), 3u); // nothing left to decode at the stop
    EXPECT_EQ(transcript.text, "w1 w2 w3");
    EXPECT_EQ(session->report(), "3 из 3 кусков готовы до остановки (1 на пробу)");
    // The decoder gets the text before its chunk as previous.
    EXPECT_EQ(decoder.calls[1].previous, "w1");
}

TEST_F(ChunkedLiveSessionTest, ADecoderWithoutTrialsDecodesOnlyFinishedChunks)
{
    decoder.trial = false;
    gate.speech = threeStretches;
    auto session = start();
    feed(*session, 34);
    // The third stretch ends at 31.5 s but is not decoded as finished by 34 s, so it waits for the
    // stop.
    EXPECT_EQ(decoder.labels(), (std::vector<std::string>{"1 (во время записи)", "2 (во время записи)"}));
    session->finish(std::nullopt, {});
    EXPECT_EQ(decoder.labels().back(), "3/3 (после записи)");
    EXPECT_EQ(session->report(), "2 из 3 кусков готовы до остановки");
}

TEST_F(ChunkedLiveSessionTest, SpeechWithoutAPauseWaitsForTheStop)
{
    // One stretch from 0.5 to 40 s never ends during recording, so nothing is decoded until the
    // stop; then it is split into pieces of at most 15 s, at least three for 39.5 s.
    gate.speech = {{second / 2, 40 * second}};
    auto session = start();
    feed(*session, 40);
    EXPECT_TRUE(decoder.calls.empty());
    EXPECT_FALSE(gate.calls.empty());
    session->finish(std::nullopt, {});
    ASSERT_GE(decoder.calls.size(), 3u);
    for (const auto& call : decoder.calls)
        EXPECT_LE(call.samples, static_cast<std::size_t>(15 * second));
}

TEST_F(ChunkedLiveSessionTest, ChecksThatFellBehindAreSkipped)
{
    gate.speech = threeStretches;
    auto session = start();
    // Ten seconds give checks at 2, 4, 6, 8 and 10 s; the first stretch ends at 10.5 s, so no
    // decode yet.
    feed(*session, 10);
    ASSERT_TRUE(decoder.calls.empty());
    decoder.hold();
    const std::vector<float> block(static_cast<std::size_t>(2 * second), 0.01f);
    session->feed(block); // 12 s: its check waits in the first trial decode
    decoder.waitForCalls(1);
    session->feed(block); // 14 s
    session->feed(block); // 16 s
    session->feed(block); // 18 s
    // Releasing the decode frees the stuck check; only the newest pending check, at 18 s, runs
    // after it.
    decoder.release();
    session->waitForChecks();
    // The checks of 14 s and 16 s never ran.
    EXPECT_EQ(gate.calls.back(), static_cast<std::size_t>(18 * second));
    EXPECT_EQ(std::count(gate.calls.begin(), gate.calls.end(), static_cast<std::size_t>(14 * second)), 0);
    EXPECT_EQ(std::count(gate.calls.begin(), gate.calls.end(), static_cast<std::size_t>(16 * second)), 0);
    // The check of 18 s heard what they would have.
    ASSERT_EQ(gate.hearings.size(), 1u);
    // That check heard the 6 s from 12 to 18 s in one piece.
    EXPECT_EQ(gate.hearings[0].back(), static_cast<std::size_t>(6 * second));
}

std::size_t total(const std::vector<std::size_t>& hearings)
{
    return std::accumulate(hearings.begin(), hearings.end(), std::size_t{0});
}

// Each check hears only what came since the check before, and the stop only
// the rest: late in a long take a check costs the detector what an early one
// does, and the final cut adds no pass over the whole take.
TEST_F(ChunkedLiveSessionTest, TheDetectorHearsEverySampleOnce)
{
    decoder.trial = false;
    gate.speech = threeStretches;
    auto session = start();
    // 34 s in half-second blocks give 17 checks, each hearing the 2 s since the one before.
    feed(*session, 34);
    // The take is the fed 34 s plus three quarters of a second more, with the same values.
    const std::vector<float> take(static_cast<std::size_t>(34 * second + 3 * second / 4), 0.01f);
    const auto transcript = session->finish(take, {});
    EXPECT_EQ(transcript.text, "w1 w2 w3");
    EXPECT_EQ(session->report(), "2 из 3 кусков готовы до остановки");

    std::size_t all = 0;
    for (const auto& hearings : gate.hearings)
        all += total(hearings);
    EXPECT_EQ(all, take.size()) << "every sample heard once";
    ASSERT_EQ(gate.hearings.size(), 1u) << "one tracker hears the take";
    const auto& heard = gate.hearings[0];
    ASSERT_EQ(heard.size(), 18u) << "17 checks and the stop";
    for (std::size_t i = 0; i + 1 < heard.size(); ++i)
        EXPECT_EQ(heard[i], static_cast<std::size_t>(2 * second)) << "check " << i + 1;
    EXPECT_EQ(heard.back(), static_cast<std::size_t>(3 * second / 4));
    // One end() call: the tracker that heard the checks also finished the take.
    EXPECT_EQ(gate.ends, 1u);
}

// A take at the stop that differs from the fed samples is heard anew, whole,
// by a tracker of its own.
TEST_F(ChunkedLiveSessionTest, ATakeOtherThanTheFedSamplesIsHeardAnew)
{
    gate.speech = {{second / 2, 2 * second}};
    auto session = start();
    feed(*session, 4);
    const std::vector<float> take(static_cast<std::size_t>(5 * second), 0.02f);
    EXPECT_EQ(session->finish(take, {}).text, "w1");
    ASSERT_EQ(gate.hearings.size(), 2u);
    // The first tracker heard the 4 s fed during recording; the second hears all 80000 samples of
    // the take at once.
    EXPECT_EQ(total(gate.hearings[0]), static_cast<std::size_t>(4 * second));
    EXPECT_EQ(gate.hearings[1], std::vector<std::size_t>{take.size()});
    EXPECT_EQ(gate.ends, 1u);
}

TEST_F(ChunkedLiveSessionTest, AnUnavailableDetectorFailsTheSession)
{
    // The tracker answers none, which ends checking for the session and turns finish into an
    // error.
    gate.available = false;
    gate.speech = threeStretches;
    auto session = start();
    feed(*session, 34);
    EXPECT_TRUE(decoder.calls.empty());
    EXPECT_EQ(gate.calls.size(), 1u); // only the first check asked
    try {
        session->finish(std::nullopt, {});
        ADD_FAILURE() << "no error";
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error, OrvaneError::engineUnavailable("детектор пауз недоступен"));
    }
}

TEST_F(ChunkedLiveSessionTest, ADecodeFailureDuringRecordingIsThrownAtTheStop)
{
    decoder.trial = false;
    // The first decode during recording fails; no more chunks are decoded before the stop, where
    // the same error is thrown.
    decoder.failures.emplace(1, OrvaneError::network("offline"));
    gate.speech = threeStretches;
    auto session = start();
    feed(*session, 34);
    EXPECT_EQ(decoder.calls.size(), 1u);
    EXPECT_THROW(
        {
            try {
                session->finish(std::nullopt, {});
            } catch (const OrvaneError& error) {
                EXPECT_EQ(error, OrvaneError::network("offline"));
                throw;
            }
        },
        OrvaneError);
}

TEST_F(ChunkedLiveSessionTest, AFailedTrialCostsNothingAndARuntimeExceptionIsAnError)
{
    decoder.failures.emplace(1, OrvaneError::network("offline")); // the first trial
    gate.speech = threeStretches;
    auto session = start();
    feed(*session, 34);
    // Call 1 was the failed trial of the first chunk; calls 2 to 4 gave the three chunk texts, and
    // no error was raised.
    EXPECT_EQ(session->finish(std::nullopt, {}).text, "w2 w3 w4");

    FakeDecoder plain;
    plain.throwsPlain.insert(1);
    plain.trial = false;
    // A session never fed; finish gets 5 s of audio as the whole take.
    ChunkedLiveSession other(plain, {}, gate.tracking(), [](auto&&...) { return Transcript{}; });
    const std::vector<float> audio(static_cast<std::size_t>(5 * second), 0.01f);
    try {
        other.finish(audio, {});
        ADD_FAILURE() << "no error";
    } catch (const OrvaneError& error) {
        // A plain runtime_error reaches the caller as engineUnavailable carrying its message.
        EXPECT_EQ(error, OrvaneError::engineUnavailable("runtime failure"));
    }
}

TEST_F(ChunkedLiveSessionTest, TheRecordingReplacesTheFedSamplesOnlyWhenNotShorter)
{
    gate.speech = {{second / 2, 2 * second}};
    auto session = start();
    feed(*session, 1);
    const std::vector<float> shorter(static_cast<std::size_t>(second / 2), 0.01f);
    // Half a second is shorter than the 1 s fed, so the fed samples stay and the final cut runs
    // over 16000 samples.
    session->finish(shorter, {});
    EXPECT_EQ(gate.calls.back(), static_cast<std::size_t>(second));

    auto longer = start();
    feed(*longer, 1);
    const std::vector<float> take(static_cast<std::size_t>(3 * second), 0.01f);
    const auto first = longer->finish(take, {});
    // The 3 s recording is longer, so the final cut runs over its 48000 samples.
    EXPECT_EQ(gate.calls.back(), static_cast<std::size_t>(3 * second));
    longer->feed(take); // ignored after the stop
    const auto decodes = decoder.calls.size();
    EXPECT_EQ(longer->finish(std::nullopt, {}).text, first.text); // a second finish decodes nothing new
    EXPECT_EQ(gate.calls.back(), static_cast<std::size_t>(3 * second));
    EXPECT_EQ(decoder.calls.size(), decodes);
}

TEST_F(ChunkedLiveSessionTest, ChunksTheFinalCutDoesNotConfirmAreDecodedAgain)
{
    decoder.trial = false;
    gate.speech = threeStretches;
    auto session = start();
    feed(*session, 34);
    ASSERT_EQ(decoder.calls.size(), 2u);
    // At the stop the second stretch turns out to end later.
    gate.speech[1].end = 43 * second / 2 - second / 4;
    session->finish(std::nullopt, {});
    EXPECT_TRUE(logged("Фейк во время записи: 1 кусков разошлись с окончательной нарезкой — распознаю заново"));
    EXPECT_EQ(decoder.labels(),
        (std::vector<std::string>{
            "1 (во время записи)", "2 (во время записи)", "2/3 (после записи)", "3/3 (после записи)"}));
    EXPECT_EQ(session->report(), "1 из 3 кусков готовы до остановки");
    // Chunk 1 keeps w1 from recording; chunk 2 takes w3 from its new decode and chunk 3 takes w4.
    EXPECT_EQ(assembled->texts, (std::vector<std::string>{"w1", "w3", "w4"}));
}

TEST_F(ChunkedLiveSessionTest, NoSpeechIsAnEmptyTranscriptAndTheReportStays)
{
    // No speech is scripted here.
    auto session = start();
    feed(*session, 5);
    try {
        session->finish(std::nullopt, {});
        ADD_FAILURE() << "no error";
    } catch (const OrvaneError& error) {
        // No chunks means no decode and an empty-transcript error rather than an empty text.
        EXPECT_EQ(error.kind(), OrvaneError::Case::emptyTranscript);
    }
    EXPECT_EQ(session->report(), "—");
    EXPECT_TRUE(decoder.calls.empty());
}

TEST_F(ChunkedLiveSessionTest, ProgressShowsCommittedTextsAndTheTrialOfTheNextChunk)
{
    gate.speech = threeStretches;
    auto session = start();
    std::vector<LiveProgress> seen;
    std::mutex mutex;
    session->setOnProgress([&](const LiveProgress& p) {
        std::lock_guard lock(mutex);
        seen.push_back(p);
    });
    // 22 s covers the first two stretches, ending at 10.5 and 21 s.
    feed(*session, 22);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "w1");
    EXPECT_DOUBLE_EQ(seen[0].coveredSeconds, 10.5);
    EXPECT_EQ(seen[1].text, "w1 w2");
    // coveredSeconds is the end of the last committed stretch: 10.5 s, then 21 s.
    EXPECT_DOUBLE_EQ(seen[1].coveredSeconds, 21);
}

TEST_F(ChunkedLiveSessionTest, CancelReachesTheDecodeInFlightAndSilencesProgress)
{
    decoder.trial = false;
    gate.speech = threeStretches;
    auto session = start();
    int progressCalls = 0;
    session->setOnProgress([&](const LiveProgress&) { ++progressCalls; });
    decoder.hold();
    // One 22 s block lets a single check see the first stretch end and start its decode.
    const std::vector<float> block(static_cast<std::size_t>(22 * second), 0.01f);
    session->feed(block);
    decoder.waitForCalls(1);
    // The held decode wakes only through its stop token, since release() is never called.
    session->cancel();
    session->waitForChecks(); // returns: the held decode saw the stop
    EXPECT_EQ(progressCalls, 0);
    // Audio fed after cancel starts no decode.
    session->feed(block);
    session->waitForChecks();
    EXPECT_EQ(decoder.calls.size(), 1u);
}

TEST_F(ChunkedLiveSessionTest, AStoppedFinishIsCancelled)
{
    gate.speech = {{0, second}};
    auto session = start();
    feed(*session, 2);
    std::stop_source stop;
    // A stop requested before finish begins is enough for a cancelled error.
    stop.request_stop();
    try {
        session->finish(std::nullopt, stop.get_token());
        ADD_FAILURE() << "no error";
    } catch (const OrvaneError& error) {
        EXPECT_EQ(error.kind(), OrvaneError::Case::cancelled);
    }
}

} // namespace
} // namespace orvane
