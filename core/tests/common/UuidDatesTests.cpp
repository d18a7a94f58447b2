/*
 * Checks the Uuid value type against libuuid. Its text form is upper-case, and parsing accepts
 * either case but only the plain 36-character hyphenated layout. For a large set of near-valid and
 * random texts, the parsed bytes must equal those from uuid_parse. Also checks the Dates
 * conversions between Unix seconds and a count from a reference date.
 */
#include <gtest/gtest.h>

#include <uuid/uuid.h>

#include <random>
#include <string>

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

TEST(Uuid, ReadsExactlyWhatLibuuidReads)
{
    // Every position of a valid text replaced by characters around the
    // boundaries of the accepted ones, and random texts of hex digits and hyphens.
    const std::string valid = "0123abcd-EF45-6789-aBcD-ef0123456789";
    std::vector<std::string> texts{valid};
    for (std::size_t i = 0; i < valid.size(); ++i)
        for (char c : {'-', '/', '0', '9', ':', '@', 'A', 'F', 'G', '`', 'a', 'f', 'g', ' ', '\0', '\xC3'}) {
            std::string text = valid;
            text[i] = c;
            texts.push_back(text);
        }
    // A fixed seed keeps the 2000 random texts the same on every run.
    std::mt19937 random(3);
    const std::string alphabet = "0123456789abcdefABCDEF-";
    for (int n = 0; n < 2000; ++n) {
        std::string text(36, '0');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    for (const auto& text : texts) {
        uuid_t raw;
        // uuid_parse reads a C string, so an embedded NUL would make the text look shorter to it.
        // Such texts are counted as rejected, and the assertion requires Uuid::parse to reject
        // them as well.
        const bool libuuidReads = text.find('\0') == std::string::npos && uuid_parse(text.c_str(), raw) == 0;
        const auto ours = Uuid::parse(text);
        ASSERT_EQ(ours.has_value(), libuuidReads) << text;
        if (ours) {
            EXPECT_TRUE(std::equal(std::begin(raw), std::end(raw), ours->bytes().begin())) << text;
        }
    }
}

TEST(Dates, CountFromTheReferenceDate)
{
    // fromUnix subtracts 978307200 seconds and toUnix adds them back.
    EXPECT_EQ(Dates::fromUnix(978307200.0), 0.0);
    EXPECT_EQ(Dates::toUnix(10.0), 978307210.0);
    EXPECT_GT(Dates::now(), 8e8); // after 2026
}
