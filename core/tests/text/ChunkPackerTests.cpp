/*
 * Tests for packing speech ranges into audio chunks and for the bookkeeping of live chunk
 * transcription. ChunkPacker::pack takes sample ranges, the samples, a maximum chunk length in
 * seconds, the samples per second, and the index of the first chunk that needs audio. It returns
 * chunks of padded audio, each with the end of its last range and its seconds of speech.
 * LiveChunkLedger keeps committed chunk texts and ends plus one trial result for the next chunk,
 * and ChunkRecheck judges word counts against speech length.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/text/ChunkPacker.h"
#include "core/text/ChunkRecheck.h"
#include "core/text/LiveChunkLedger.h"

using namespace orvane;
using ChunkPacker::Chunk;
using ChunkPacker::Range;

namespace {

// A buffer whose samples tell their own index, so that chunk audio shows
// which samples it was taken from.
std::vector<float> indexedSamples(std::size_t count)
{
    // Values run from 0.001 to 1.000 and repeat every 1000 samples, so no sample is zero and
    // padding silence cannot be mistaken for taken audio.
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<float>(i % 1000 + 1) / 1000.0f;
    return samples;
}

std::vector<float> silence(std::int64_t count)
{
    return std::vector<float>(static_cast<std::size_t>(count), 0.0f);
}

void append(std::vector<float>& to, const std::vector<float>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

std::vector<float> slice(const std::vector<float>& samples, std::int64_t from, std::int64_t to)
{
    // `from` and `to` index the buffer directly; every caller keeps them inside it.
    return std::vector<float>(samples.begin() + from, samples.begin() + to);
}

} // namespace

TEST(ChunkPacker, NoSpeechGivesNoChunks)
{
    auto samples = indexedSamples(1000);
    // Both an empty range list and ranges of zero length give no chunks.
    EXPECT_TRUE(ChunkPacker::pack({}, samples, 15, 16000, 0).empty());
    std::vector<Range> empty{{10, 10}, {20, 20}};
    EXPECT_TRUE(ChunkPacker::pack(empty, samples, 15, 16000, 0).empty());
}

TEST(ChunkPacker, ShortRangesShareAChunkWithPausesAndPads)
{
    auto samples = indexedSamples(100000);
    std::vector<Range> ranges{{1000, 33000}, {40000, 72000}};
    // The two ranges of 32000 samples are 4 s of speech, under 15 s, so they share one chunk. 1600
    // pad + 32000 + 4800 pause + 32000 + 1600 pad make 72000 samples. The end is the last range's
    // end, also 72000, but only by chance.
    auto chunks = ChunkPacker::pack(ranges, samples, 15, 16000, 0);
    ASSERT_EQ(chunks.size(), 1u);

    std::vector<float> expected = silence(1600);
    append(expected, slice(samples, 1000, 33000));
    append(expected, silence(4800));
    append(expected, slice(samples, 40000, 72000));
    append(expected, silence(1600));
    EXPECT_EQ(chunks[0], (Chunk{expected, 72000, 4.0}));
    EXPECT_EQ(chunks[0].audio.size(), 72000u);
}

TEST(ChunkPacker, AChunkHoldsExactlyTheMaximum)
{
    // 1 s maximum: 5000 + 4800 + 6200 = 16000 samples fit; one more does not.
    auto samples = indexedSamples(40000);
    std::vector<Range> fits{{0, 5000}, {10000, 16200}};
    auto chunks = ChunkPacker::pack(fits, samples, 1, 16000, 0);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].end, 16200);

    // One sample more makes 16001, so the second range starts a new chunk, and the first chunk
    // holds only its own range between two pads and ends at 5000.
    std::vector<Range> over{{0, 5000}, {10000, 16201}};
    chunks = ChunkPacker::pack(over, samples, 1, 16000, 0);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0],
        (Chunk{[&] {
                   auto a = silence(1600);
                   append(a, slice(samples, 0, 5000));
                   append(a, silence(1600));
                   return a;
               }(),
            5000, 5000.0 / 16000}));
    EXPECT_EQ(chunks[1].end, 16201);
    EXPECT_DOUBLE_EQ(chunks[1].speechSeconds, 6201.0 / 16000);
    // A lone range gets two pads and no pause: 6201 + 2 × 1600 samples.
    EXPECT_EQ(chunks[1].audio.size(), 6201u + 3200u);
}

TEST(ChunkPacker, LongRangeIsCutAtQuietPointsAndKeepsItsEnd)
{
    // 20 s of constant sound from 16000 on: the quiet splitter cuts at
    // 160400 samples into the range, and the rest of 4 s stands alone.
    std::vector<float> samples(16000 * 22, 0.25f);
    std::vector<Range> ranges{{16000, 16000 + 320000}};
    // 320000 samples are 20 s, over the 15 s limit. The two parts sum to 320000, and each chunk
    // reports the range's end, 336000, not its cut point.
    auto chunks = ChunkPacker::pack(ranges, samples, 15, 16000, 0);
    ASSERT_EQ(chunks.size(), 2u);
    for (const Chunk& chunk : chunks)
        EXPECT_EQ(chunk.end, 336000);
    EXPECT_DOUBLE_EQ(chunks[0].speechSeconds, 160400.0 / 16000);
    EXPECT_DOUBLE_EQ(chunks[1].speechSeconds, 159600.0 / 16000);
    EXPECT_EQ(chunks[0].audio.size(), 160400u + 3200u);
    EXPECT_EQ(chunks[1].audio.size(), 159600u + 3200u);
}

TEST(ChunkPacker, ChunksBeforeAudioFromComeWithoutAudio)
{
    auto samples = indexedSamples(16000 * 40);
    // Four ranges of 8 s: no two fit one 15 s chunk.
    std::vector<Range> ranges{{0, 128000}, {160000, 288000}, {320000, 448000}, {480000, 608000}};
    auto all = ChunkPacker::pack(ranges, samples, 15, 16000, 0);
    // Two 8 s ranges plus the 0.3 s pause would be 16.3 s. With a last argument of 2, the first
    // two chunks keep their end and speech seconds but carry empty audio, and the later chunks
    // match the full run.
    auto later = ChunkPacker::pack(ranges, samples, 15, 16000, 2);
    ASSERT_EQ(all.size(), 4u);
    ASSERT_EQ(later.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(later[k].end, all[k].end);
        EXPECT_EQ(later[k].speechSeconds, all[k].speechSeconds);
        EXPECT_EQ(later[k].audio.empty(), k < 2) << k;
        if (k >= 2) {
            EXPECT_EQ(later[k].audio, all[k].audio);
        }
    }
    EXPECT_EQ(all[3].end, 608000);
}

TEST(ChunkPacker, RangesOutsideTheBufferAreClipped)
{
    auto samples = indexedSamples(1000);
    std::vector<Range> ranges{{-50, 100}, {900, 5000}, {2000, 3000}, {700, 600}};
    // Clipping turns -50..100 into 0..100 and 900..5000 into 900..1000, 100 samples each.
    // 2000..3000 lies wholly outside the buffer and 700..600 is reversed, so both count as empty:
    // 200 samples of speech, with the clipped end 1000.
    auto chunks = ChunkPacker::pack(ranges, samples, 15, 16000, 0);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].end, 1000);
    EXPECT_DOUBLE_EQ(chunks[0].speechSeconds, 200.0 / 16000);
}

TEST(LiveChunkLedger, RecordsTextsEndsAndTheFirstLanguage)
{
    LiveChunkLedger ledger;
    EXPECT_EQ(ledger.count(), 0);
    EXPECT_FALSE(ledger.language().has_value());
    // record appends a text and its end. The language is the first non-null one recorded, so "en"
    // after "ru" does not replace it.
    ledger.record("раз", std::nullopt, 100);
    EXPECT_FALSE(ledger.language().has_value());
    ledger.record("два", "ru", 200);
    ledger.record("three", "en", 300);
    EXPECT_EQ(ledger.texts(), (std::vector<std::string>{"раз", "два", "three"}));
    EXPECT_EQ(ledger.ends(), (std::vector<std::int64_t>{100, 200, 300}));
    EXPECT_EQ(ledger.language(), "ru");
    EXPECT_EQ(ledger.count(), 3);
}

TEST(LiveChunkLedger, TrialIsWantedOnlyForTheNextChunkAtANewEnd)
{
    LiveChunkLedger ledger;
    ledger.record("a", std::nullopt, 10);
    ledger.record("b", std::nullopt, 20);
    // wantsTrial is true only for the next index, which equals the committed count, and only when
    // the stored trial does not already cover that index and end. With two chunks, 3 is not next;
    // after the third record it is. A trial at 3, 30 ends the wish for that end, a new end 31
    // renews it, and 4 is not next.
    EXPECT_FALSE(ledger.wantsTrial(3, 30));
    ledger.record("c", std::nullopt, 25);
    EXPECT_TRUE(ledger.wantsTrial(3, 30));
    ledger.setTrial(3, 30, "d", "en");
    EXPECT_FALSE(ledger.wantsTrial(3, 30));
    EXPECT_TRUE(ledger.wantsTrial(3, 31));
    EXPECT_FALSE(ledger.wantsTrial(4, 30));
    // setTrial replaces the stored trial whole, its language included.
    ledger.setTrial(3, 31, "d2", std::nullopt);
    EXPECT_EQ(ledger.trial(), (LiveChunkLedger::Trial{3, 31, "d2", std::nullopt}));
}

TEST(LiveChunkLedger, TakesOnlyAMatchingTrialForTheNextChunk)
{
    LiveChunkLedger ledger;
    ledger.record("a", std::nullopt, 10);
    // takeTrial commits only a trial stored for the next index with the same end. A mismatch
    // returns false and leaves the ledger equal to the copy taken before it.
    EXPECT_FALSE(ledger.takeTrial(1, 20)) << "no trial";

    ledger.setTrial(1, 20, "b", "ru");
    const LiveChunkLedger before = ledger;
    EXPECT_FALSE(ledger.takeTrial(1, 21));
    EXPECT_FALSE(ledger.takeTrial(2, 20));
    EXPECT_EQ(ledger, before);

    // This trial for index 2 replaces the one for 1, and with one chunk committed, 2 is not next,
    // so the failed take keeps the trial.
    ledger.setTrial(2, 30, "c", std::nullopt);
    EXPECT_FALSE(ledger.takeTrial(2, 30)) << "chunk 1 is not committed yet";
    EXPECT_TRUE(ledger.trial().has_value());

    ledger.setTrial(1, 20, "b", "ru");
    // A successful take appends the trial's text and end, adopts its language because none was set
    // yet, and clears the trial.
    EXPECT_TRUE(ledger.takeTrial(1, 20));
    EXPECT_FALSE(ledger.trial().has_value());
    EXPECT_EQ(ledger.texts(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ledger.ends(), (std::vector<std::int64_t>{10, 20}));
    EXPECT_EQ(ledger.language(), "ru");
}

TEST(LiveChunkLedger, ReconcileDropsFromTheFirstChangedEnd)
{
    auto filled = [] {
        LiveChunkLedger ledger;
        ledger.record("a", "ru", 10);
        ledger.record("b", std::nullopt, 20);
        ledger.record("c", std::nullopt, 30);
        ledger.setTrial(3, 40, "d", std::nullopt);
        return ledger;
    };
    struct Case {
        std::vector<std::int64_t> finalEnds;
        std::int64_t dropped;
        std::vector<std::string> texts;
        bool trialKept;
    };
    // reconcile drops from the first index where the final ends differ from the recorded ones or
    // run out, and returns how many it dropped. {10, 25, 30} differs at index 1, so "b" and "c"
    // go, while final ends past the recorded ones drop nothing. In these cases a drop also clears
    // the trial, and the language stays even when every chunk is gone.
    const Case cases[] = {
        {{10, 25, 30}, 2, {"a"}, false},
        {{10, 20, 30, 40}, 0, {"a", "b", "c"}, true},
        {{10, 20, 30}, 0, {"a", "b", "c"}, true},
        {{10, 20}, 1, {"a", "b"}, false},
        {{}, 3, {}, false},
        {{11, 20, 30}, 3, {}, false},
    };
    for (const Case& c : cases) {
        LiveChunkLedger ledger = filled();
        EXPECT_EQ(ledger.reconcile(c.finalEnds), c.dropped) << ::testing::PrintToString(c.finalEnds);
        EXPECT_EQ(ledger.texts(), c.texts);
        EXPECT_EQ(ledger.ends().size(), ledger.texts().size());
        EXPECT_EQ(ledger.trial().has_value(), c.trialKept);
        EXPECT_EQ(ledger.language(), "ru");
    }
}

TEST(ChunkRecheck, SparseChunksAreSuspicious)
{
    // 3 words over 4 s are under one word per second and flagged, 4 are not; below 4 s of speech
    // nothing is flagged, not even zero words.
    EXPECT_TRUE(ChunkRecheck::isSuspicious(3, 4.0));
    EXPECT_FALSE(ChunkRecheck::isSuspicious(4, 4.0));
    EXPECT_FALSE(ChunkRecheck::isSuspicious(0, 3.9));
    EXPECT_TRUE(ChunkRecheck::isSuspicious(0, 10.0));
}

TEST(ChunkRecheck, BestIsTheRichestPlausibleCandidate)
{
    struct Case {
        std::vector<int> counts;
        double seconds;
        std::size_t expected;
    };
    // Index 0 stays the answer unless a later count is strictly larger and at most 4 words per
    // second. For {2, 5, 9} over 2 s the limit is 8, so 9 is out and 5 wins. {20, 5} keeps 0
    // although 20 is over the limit, ties keep the earlier entry, and an empty list gives 0.
    const Case cases[] = {
        {{2, 5, 9}, 2.0, 1},
        {{3, 3}, 2.0, 0},
        {{0, 1}, 0.05, 0},
        {{0, 1}, 0.25, 1},
        {{}, 2.0, 0},
        {{7}, 2.0, 0},
        {{20, 5}, 2.0, 0},
        {{1, 8, 8}, 2.0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChunkRecheck::best(c.counts, c.seconds), c.expected) << ::testing::PrintToString(c.counts);
}

TEST(ChunkRecheck, Limits)
{
    // These are the pause and pad sizes from which the packer tests above build their expected
    // audio.
    EXPECT_EQ(ChunkPacker::pauseSamples, 4800);
    EXPECT_EQ(ChunkPacker::padSamples, 1600);
    EXPECT_EQ(ChunkRecheck::suspiciousWordsPerSecond, 1.0);
    EXPECT_EQ(ChunkRecheck::minSpeechSeconds, 4.0);
    EXPECT_EQ(ChunkRecheck::maxWordsPerSecond, 4.0);
    // 4 words per second is still plausible, one more word is not.
    EXPECT_EQ(ChunkRecheck::best(std::vector<int>{1, 8}, 2.0), 1u);
    EXPECT_EQ(ChunkRecheck::best(std::vector<int>{1, 9}, 2.0), 0u);
}
