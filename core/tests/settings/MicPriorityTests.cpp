/*
 * Tests for the microphone priority list, the JSON form of one known microphone, and the
 * arithmetic used when a row is dragged to a new position. merge takes the stored list, the
 * connected devices and the current time, updating entries in place and placing new ones; pick
 * chooses the highest-ranked connected device above the system-default entry. The warning test
 * captures CoreLog output through a temporary sink.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/settings/DragReorder.h"
#include "core/settings/MicPriority.h"

using namespace orvane;
using ::testing::ElementsAre;

namespace {

// Builds a KnownMic with a default date of 100, so an entry merge does not touch still compares
// equal afterwards.
KnownMic mic(std::string id, std::string name = "", bool bluetooth = false, Date seen = 100)
{
    return KnownMic{std::move(id), std::move(name), bluetooth, seen};
}

// Lists only the ids, for readable failure messages.
std::vector<std::string> ids(const std::vector<KnownMic>& list)
{
    std::vector<std::string> out;
    for (const auto& m : list)
        out.push_back(m.id);
    return out;
}

TEST(MicPriority, TheSpecialEntry)
{
    auto special = MicPriority::systemDefault();
    EXPECT_EQ(special.id, "system-default");
    EXPECT_EQ(special.name, "");
    EXPECT_FALSE(special.isBluetooth);
    EXPECT_LT(special.lastSeen, -6.3e10); // the beginning of year 1
}

TEST(MicPriority, MergeOfAnEmptyListAddsTheSpecialEntryLast)
{
    // Merging nothing still yields a list holding the system-default entry.
    EXPECT_EQ(MicPriority::merge({}, {}, 500), std::vector<KnownMic>{MicPriority::systemDefault()});

    // Connected devices are kept in the given order and stamped with the merge time: dates 1 and 2
    // both become 500.
    auto merged = MicPriority::merge({}, {mic("A", "Mic A", false, 1), mic("B", "Mic B", true, 2)}, 500);
    EXPECT_EQ(merged,
        (std::vector<KnownMic>{
            mic("A", "Mic A", false, 500), mic("B", "Mic B", true, 500), MicPriority::systemDefault()}));
}

TEST(MicPriority, MergeUpdatesKnownDevicesInPlaceAndRanksNewOnesJustAboveTheSystemDefault)
{
    // C sits below the system default and A is not connected, so A must keep its date of 100.
    const std::vector<KnownMic> stored{mic("A", "Mic A"), MicPriority::systemDefault(), mic("C", "old name", false, 7)};
    // C is updated in its own place with the new name, Bluetooth flag and time 900; D is new and
    // goes just before the system-default entry.
    auto merged = MicPriority::merge(stored, {mic("C", "new name", true, 1), mic("D", "Mic D", false, 1)}, 900);
    EXPECT_EQ(merged,
        (std::vector<KnownMic>{mic("A", "Mic A"), mic("D", "Mic D", false, 900), MicPriority::systemDefault(),
            mic("C", "new name", true, 900)}));
}

TEST(MicPriority, MergeTouchesOnlyTheFirstEntryOfARepeatedID)
{
    // Two entries share id A; only the first gets the fresh name and time, the second stays as it
    // was.
    const std::vector<KnownMic> stored{mic("A", "one"), mic("A", "two"), MicPriority::systemDefault()};
    auto merged = MicPriority::merge(stored, {mic("A", "fresh")}, 900);
    EXPECT_EQ(
        merged, (std::vector<KnownMic>{mic("A", "fresh", false, 900), mic("A", "two"), MicPriority::systemDefault()}));
}

TEST(MicPriority, PickStopsAtTheSystemDefault)
{
    const std::vector<KnownMic> list{mic("A"), MicPriority::systemDefault(), mic("C")};
    struct Case {
        std::vector<KnownMic> list;
        std::set<std::string> connected;
        std::optional<std::string> picked;
    };
    // Only entries above the system default can be picked: with C alone connected the result is
    // empty. Without the special entry the first connected entry in list order wins, as B does.
    const std::vector<Case> cases = {
        {list, {"C"}, std::nullopt},
        {list, {"A", "C"}, "A"},
        {list, {}, std::nullopt},
        {{mic("A"), mic("B")}, {}, std::nullopt},
        {{mic("A"), mic("B")}, {"B"}, "B"},
        {{}, {"A"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MicPriority::pick(c.list, c.connected), c.picked) << ::testing::PrintToString(ids(c.list));
}

TEST(KnownMicJson, AllFourKeysAreWrittenAndRequired)
{
    // A non-ASCII name checks that text survives the write and the parse.
    const KnownMic m{"uid-1", "Студийный", true, 123456.789};
    auto written = m.toJson();
    EXPECT_EQ(written, json::parse(R"({"id":"uid-1","name":"Студийный","isBluetooth":true,"lastSeen":123456.789})"));
    EXPECT_EQ(KnownMic::fromJson(json::parse(json::dump(written))), m);
    for (const char* key : {"id", "name", "isBluetooth", "lastSeen"}) {
        auto broken = written;
        broken.erase(key);
        EXPECT_THROW(KnownMic::fromJson(broken), OrvaneError) << key;
    }
    // isBluetooth must be a JSON boolean; the number 1 is rejected.
    EXPECT_THROW(KnownMic::fromJson(json::parse(R"({"id":"a","name":"b","isBluetooth":1,"lastSeen":0})")), OrvaneError);
}

TEST(KnownMicJson, ANonFiniteDateIsWrittenAsTheDistantPastWithAWarning)
{
    std::vector<std::string> warnings;
    // The sink's lambda refers to the local vector, so it is cleared straight after the call,
    // before the vector can go out of scope.
    CoreLog::setSink([&](CoreLog::Level level, std::string_view text) {
        if (level == CoreLog::Level::warn)
            warnings.emplace_back(text);
    });
    auto written = KnownMic{"a", "b", false, std::numeric_limits<double>::quiet_NaN()}.toJson();
    CoreLog::setSink({});
    EXPECT_EQ(written["lastSeen"].get<double>(), MicPriority::distantPast);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("lastSeen"), std::string::npos);
}

TEST(DragReorder, Target)
{
    struct Case {
        int from;
        double translation;
        double rowHeight;
        int count;
        int expected;
    };
    // The target is from plus the translation in rows, rounded, then held to 0 through count−1.
    // For example, 2 + round(1.5) = 4; with count 0 the upper bound of −1 is the result.
    const std::vector<Case> cases = {
        {2, 1.5 * 44, 44, 5, 4}, // 1.5 rows rounds away from zero
        {2, -1.5 * 44, 44, 5, 0},
        {2, 0.49 * 44, 44, 5, 2},
        {2, -10 * 44, 44, 5, 0},
        {2, 10 * 44, 44, 5, 4},
        {0, 0, 44, 0, -1}, // the lower bound applies first
        {1, 100, 0, 5, 1}, // no row height: nothing moves
        {1, std::numeric_limits<double>::quiet_NaN(), 44, 5, 1},
        {1, std::numeric_limits<double>::infinity(), 44, 5, 1},
        {1, 1e300, 1, 5, 4}, // far past the end, without overflow
        {1, -1e300, 1, 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DragReorder::target(c.from, c.translation, c.rowHeight, c.count), c.expected)
            << c.from << " " << c.translation << " " << c.rowHeight << " " << c.count;
}

TEST(DragReorder, OffsetShiftsTheRowsThatArePassed)
{
    // Dragging row 1 down to row 3: rows 2 and 3 move up.
    std::vector<double> down;
    // Rows between the old and new position shift by one row height against the drag; the dragged
    // row itself and rows outside that span stay at 0.
    for (int i = 0; i < 5; ++i)
        down.push_back(DragReorder::offset(i, 1, 3, 10));
    EXPECT_THAT(down, ElementsAre(0, 0, -10, -10, 0));
    // Dragging row 3 up to row 1: rows 1 and 2 move down.
    std::vector<double> up;
    for (int i = 0; i < 5; ++i)
        up.push_back(DragReorder::offset(i, 3, 1, 10));
    EXPECT_THAT(up, ElementsAre(0, 10, 10, 0, 0));
    // Dropping a row where it started moves nothing.
    EXPECT_EQ(DragReorder::offset(2, 2, 2, 10), 0);
}

TEST(DragReorder, Moved)
{
    const std::vector<std::string> list{"a", "b", "c"};
    // The element is taken out at from and put in at to: moving a to index 2 gives b, c, a.
    EXPECT_THAT(DragReorder::moved(list, 0, 2), ElementsAre("b", "c", "a"));
    EXPECT_THAT(DragReorder::moved(list, 2, 0), ElementsAre("c", "a", "b"));
    EXPECT_EQ(DragReorder::moved(list, 1, 1), list);
    // An index of 3 or −1 is out of range for three elements, and the list comes back unchanged.
    EXPECT_EQ(DragReorder::moved(list, 3, 0), list);
    EXPECT_EQ(DragReorder::moved(list, 0, 3), list);
    EXPECT_EQ(DragReorder::moved(list, -1, 0), list);
}

} // namespace
