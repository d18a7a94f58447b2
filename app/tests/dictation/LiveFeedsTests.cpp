/*
 * Exercises LiveFeed, which keeps samples from begin() until a session is attached and then
 * forwards them, and which hands everything over in order when a session is switched. It also
 * exercises PreviewFeed, which remembers how many samples had passed when its session was
 * attached. The last test runs the audio thread's feeding against the main thread's begin, attach,
 * switch and detach calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/dictation/LiveFeeds.h"
#include "app/tests/dictation/DictationFakes.h"

namespace orvane {
namespace {

using test::FakeLiveSession;

// Makes a fake session and gives back, through record, the shared log of what it was fed, which
// outlives the session once the feed owns it.
std::unique_ptr<LiveChunkedTranscription> session(std::shared_ptr<FakeLiveSession::Record>& record)
{
    record = std::make_shared<FakeLiveSession::Record>();
    return std::make_unique<FakeLiveSession>(record);
}

TEST(LiveFeed, KeepsEarlySamplesUntilASessionIsAttached)
{
    LiveFeed feed;
    // Fed before begin(), so these 10 samples are neither kept nor counted: the session gets the
    // 150 kept samples in one call, and seen() ends at 170.
    feed.feed(std::vector<float>(10, 1.0f));
    feed.begin();
    feed.feed(std::vector<float>(100, 0.5f));
    feed.feed(std::vector<float>(50, 0.5f));
    std::shared_ptr<FakeLiveSession::Record> record;
    feed.attach(session(record));
    feed.feed(std::vector<float>(20, 0.1f));
    ASSERT_EQ(record->feeds.size(), 2u);
    EXPECT_EQ(record->feeds[0].size(), 150u) << "early samples in one call";
    EXPECT_EQ(record->feeds[1].size(), 20u);
    EXPECT_EQ(feed.seen(), 170u);
}

TEST(LiveFeed, NoSessionStopsKeepingAndDetachGivesTheSessionBack)
{
    LiveFeed feed;
    feed.begin();
    feed.feed(std::vector<float>(100, 0.5f));
    // Attaching no session ends the keeping; later samples go nowhere and detach() has nothing to
    // return.
    feed.attach(nullptr);
    feed.feed(std::vector<float>(100, 0.5f));
    EXPECT_EQ(feed.detach(), nullptr);
    std::shared_ptr<FakeLiveSession::Record> record;
    feed.begin();
    feed.attach(session(record));
    EXPECT_NE(feed.detach(), nullptr);
    // The session is already detached, so its record sees none of these samples.
    feed.feed(std::vector<float>(5, 0.5f));
    EXPECT_TRUE(record->feeds.empty());
}

TEST(LiveFeed, SwitchFeedsTheNewSessionEverythingInOrder)
{
    LiveFeed feed;
    feed.begin();
    std::shared_ptr<FakeLiveSession::Record> first;
    feed.attach(session(first));
    std::vector<float> take;
    for (int i = 0; i < 300; ++i)
        take.push_back(float(i));
    feed.feed(std::span<const float>(take).first(200));
    std::shared_ptr<FakeLiveSession::Record> second;
    // passed is the 200 samples the old session had been fed, and the old session is handed back.
    auto swap = feed.beginSwitch(session(second));
    EXPECT_EQ(swap.passed, 200u);
    EXPECT_NE(swap.old, nullptr);
    // Samples that arrive before the take has been read are kept.
    feed.feed(std::span<const float>(take).subspan(200, 100));
    // The new session gets all 300 samples from the take, and the 100 kept during the switch are
    // not sent again; 301 samples numbered 0 to 300 show both the order and that nothing repeats.
    feed.completeSwitch(take); // the take read meanwhile holds all 300
    feed.feed(std::vector<float>{300.0f});
    std::vector<float> heard;
    for (const auto& f : second->feeds)
        heard.insert(heard.end(), f.begin(), f.end());
    ASSERT_EQ(heard.size(), 301u);
    for (int i = 0; i < 301; ++i)
        ASSERT_EQ(heard[i], float(i));
}

TEST(PreviewFeed, OffsetIsWhereTheSessionWasAttached)
{
    PreviewFeed feed;
    feed.feed(std::vector<float>(16000, 0.0f));
    feed.attach(nullptr);
    // The offset is what seen() was when the session was attached, here 16000, even when no
    // session is given.
    EXPECT_EQ(feed.offset(), 16000u);
    feed.reset();
    EXPECT_EQ(feed.seen(), 0u);
    EXPECT_EQ(feed.offset(), 0u);
}

// The audio thread feeds while the main thread begins, attaches, switches and
// detaches; run under ThreadSanitizer as well.
TEST(LiveFeed, AudioThreadAndMainThreadTogether)
{
    LiveFeed live;
    PreviewFeed preview;
    std::atomic<bool> done{false};
    std::atomic<std::size_t> fed{0};
    std::thread audio([&] {
        const std::vector<float> buffer(160, 0.25f);
        while (!done.load()) {
            preview.feed(buffer);
            live.feed(buffer);
            fed += buffer.size();
        }
    });
    std::size_t backfilled = 0;
    std::vector<std::shared_ptr<FakeLiveSession::Record>> records;
    for (int round = 0; round < 200; ++round) {
        live.begin();
        preview.reset();
        std::shared_ptr<FakeLiveSession::Record> record;
        live.attach(session(record));
        records.push_back(record);
        std::shared_ptr<FakeLiveSession::Record> next;
        auto swap = live.beginSwitch(session(next));
        records.push_back(next);
        // The take is 1000 samples longer than what had passed, like a take read while the audio
        // thread kept feeding; only passed is added to the bound below.
        std::vector<float> take(swap.passed + 1000, 0.25f);
        live.completeSwitch(take);
        backfilled += std::min(swap.passed, take.size());
        if (auto s = live.detach())
            s->cancel();
    }
    done = true;
    audio.join();
    // Each sample reaches at most the sessions it was meant for: once live,
    // plus once more when a switch hands it to the new session.
    std::size_t heard = 0;
    for (auto& r : records)
        heard += r->total();
    EXPECT_LE(heard, fed.load() + backfilled);
}

} // namespace
} // namespace orvane
