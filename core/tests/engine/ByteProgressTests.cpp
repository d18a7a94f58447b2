/*
 * Tests ByteProgress, which tracks received bytes against a total. Its fraction stays below one,
 * and its byte count never decreases. A stall of 60 seconds without growth is reported once. The
 * status text is in megabytes or gigabytes.
 */
#include <gtest/gtest.h>

#include "core/engine/ByteProgress.h"

using orvane::ByteProgress;

TEST(ByteProgress, FractionIsCappedBelowOne)
{
    ByteProgress none(0, 60);
    EXPECT_EQ(none.fraction(), 0);
    EXPECT_EQ(none.note(0), "0 из 0 МБ");
    ByteProgress p(1000, 60);
    p.update(500, 0);
    EXPECT_DOUBLE_EQ(p.fraction(), 0.5);
    p.update(1000, 1);
    EXPECT_DOUBLE_EQ(p.fraction(), 0.99);
    p.update(10, 2); // lower counts never lower the bytes
    EXPECT_EQ(p.bytes(), 1000);
}

TEST(ByteProgress, EachStallIsReportedOnce)
{
    ByteProgress p(1000, 60);
    // The clock starts at 100 s, so the stall falls due at 160 and is not repeated at 161. Growth
    // to 5 bytes at 162 restarts the window, and the lower count 4 at 222 is not growth, so 222
    // reports.
    EXPECT_FALSE(p.update(0, 100)); // first sample starts the clock
    struct Step {
        std::int64_t bytes;
        double at;
        bool reported;
    };
    const std::vector<Step> steps = {
        {0, 159.9, false},
        {0, 160.0, true},
        {0, 161, false},
        {5, 162, false},
        {5, 221.9, false},
        {4, 222, true},
    };
    for (const auto& s : steps)
        EXPECT_EQ(p.update(s.bytes, s.at), s.reported) << s.at;
}

TEST(ByteProgress, NoteTextsAndUnits)
{
    ByteProgress mb(632'000'000, 60);
    mb.update(37'400'000, 0);
    EXPECT_EQ(mb.note(59.9), "37 из 632 МБ");
    EXPECT_FALSE(mb.isStalled(59.9));
    EXPECT_TRUE(mb.isStalled(60));
    EXPECT_EQ(mb.note(60), "Скачивание остановилось — проверь интернет. Продолжится с того же места");

    ByteProgress gb(3'100'000'000, 60);
    gb.update(1'200'000'000, 0);
    EXPECT_EQ(gb.note(1), "1,2 из 3,1 ГБ");

    // Below 10^9 bytes the text uses whole MB rounded half away from zero: 999,999,999 gives 1000
    // and 500,000 gives 1. From 10^9 up it uses GB with one decimal and a comma.
    EXPECT_EQ(ByteProgress(999'999'999, 60).note(0), "0 из 1000 МБ");
    EXPECT_EQ(ByteProgress(1'000'000'000, 60).note(0), "0,0 из 1,0 ГБ");
    EXPECT_EQ(ByteProgress(500'000, 60).note(0), "0 из 1 МБ"); // halves away from zero
}
