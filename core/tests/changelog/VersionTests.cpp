/*
 * Checks the two halves of Version. isVersion accepts only dot-separated runs of numeric
 * characters, Unicode ones included. compare reads each non-empty dot part as a signed ASCII
 * integer, treats unreadable or out-of-range parts as 0, and pads the shorter list with zeros.
 */
#include "core/changelog/Version.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Version::ComparisonResult;

TEST(Version, RecognisesVersionStrings)
{
    struct Case {
        const char* text;
        bool isVersion;
    };
    const Case cases[] = {
        {"1", true}, {"1.2", true}, {"10.0.3", true}, {"0", true},
        {"١.٢", true}, // Arabic-Indic digits are numeric characters
        {"1.½", true}, // so is a vulgar fraction
        {"", false}, {"1.", false}, {".1", false}, {"1..2", false}, {"1.2-beta", false}, {"1a", false}, {"v1.2", false},
        {"release-1.2", false}, {"Не", false}, {"+1", false}, {"1 2", false},
        {"1\xFF", false}, // ill-formed UTF-8 is no digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(Version::isVersion(c.text), c.isVersion) << c.text;
}

TEST(Version, ComparesPartByPart)
{
    struct Case {
        const char* a;
        const char* b;
        ComparisonResult result;
    };
    // Comparison stops at the first differing part, so length does not matter: "1.4" against
    // "1.3.1" is decided by 4 > 3. Padding explains why "1.-1" sorts below "1": its second part,
    // -1, is compared with a padded 0. Arabic-Indic digits pass isVersion yet read as 0 here.
    const Case cases[] = {
        {"1.2", "1.2.0", ComparisonResult::same},
        {"1.10", "1.9", ComparisonResult::descending},
        {"1.9", "1.10", ComparisonResult::ascending},
        {"2.0-beta", "2.0", ComparisonResult::same},
        {"", "0", ComparisonResult::same},
        {"", "0.0.1", ComparisonResult::ascending},
        {"1..2", "1.2", ComparisonResult::same}, // empty parts are dropped
        {".1", "1", ComparisonResult::same},
        {"1.4", "1.3.1", ComparisonResult::descending},
        {"1.3.1", "1.4", ComparisonResult::ascending},
        {"+2", "2", ComparisonResult::same},
        {"-1", "0", ComparisonResult::ascending},
        {"1.-1", "1", ComparisonResult::ascending},
        {"9223372036854775807", "9223372036854775806", ComparisonResult::descending},
        {"9223372036854775808", "0", ComparisonResult::same}, // out of range counts as 0
        {"-9223372036854775808", "0", ComparisonResult::ascending},
        {"١", "0", ComparisonResult::same},       // only ASCII digits are read
        {"1 ", "1", ComparisonResult::ascending}, // "1 " does not read as a number: 0
        {"abc", "0", ComparisonResult::same},
        {"+", "0", ComparisonResult::same},
        {"0001.02", "1.2", ComparisonResult::same},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Version::compare(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

} // namespace
} // namespace orvane
