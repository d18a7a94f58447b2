#include <gtest/gtest.h>

#include "core/common/Dates.h"
#include "core/common/Uuid.h"

using namespace orvane;

TEST(Uuid, WritesUpperCaseAndReadsEitherCase)
{
    auto u = Uuid::parse("00000000-0000-0000-0000-00000000000a");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->string(), "00000000-0000-0000-0000-00000000000A");
    EXPECT_EQ(Uuid::parse("00000000-0000-0000-0000-00000000000A"), u);
    auto r = Uuid::random();
    EXPECT_EQ(Uuid::parse(r.string()), r);
    EXPECT_EQ(r.string().size(), 36u);
    EXPECT_NE(Uuid::random(), r);
}

TEST(Uuid, RejectsMalformedText)
{
    for (const char* bad : {"", "xyz", "00000000-0000-0000-0000-00000000000", "00000000-0000-0000-0000-00000000000G",
             "00000000000000000000000000000000000A", "{00000000-0000-0000-0000-000000000000}"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

TEST(Dates, CountFromTheReferenceDate)
{
    EXPECT_EQ(Dates::fromUnix(978307200.0), 0.0);
    EXPECT_EQ(Dates::toUnix(10.0), 978307210.0);
    EXPECT_GT(Dates::now(), 8e8); // after 2026
}
