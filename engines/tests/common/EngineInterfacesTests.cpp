/*
 * Checks value equality for two small types. An EngineAvailability equals another only when both
 * its case and its text match, and a DownloadProgress compares its fraction and its optional note
 * together.
 */
#include "engines/common/DownloadProgress.h"
#include "engines/common/EngineAvailability.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(EngineAvailability, EqualOnlyForTheSameCaseAndText)
{
    // Seven values that each differ from the rest in case, text or both; a duplicate here would
    // make the pairwise check below fail.
    const std::vector<EngineAvailability> distinct = {
        EngineAvailability::readyWithNote("a"),
        EngineAvailability::readyWithNote("b"),
        EngineAvailability::unavailable("a"),
        EngineAvailability::unavailable("b"),
        EngineAvailability::ready(),
        EngineAvailability::notDownloaded(),
        EngineAvailability::needsKey(),
    };
    for (size_t i = 0; i < distinct.size(); ++i) {
        for (size_t j = 0; j < distinct.size(); ++j) {
            // Only the diagonal may compare equal; the streamed indices name the failing pair.
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " vs " << j;
        }
    }
    EXPECT_EQ(EngineAvailability::ready(), EngineAvailability::ready());
    EXPECT_EQ(EngineAvailability::readyWithNote("x"), EngineAvailability::readyWithNote("x"));
    EXPECT_EQ(EngineAvailability::unavailable("why").text(), "why");
    EXPECT_EQ(EngineAvailability::unavailable("why").kind(), EngineAvailability::Case::unavailable);
}

TEST(DownloadProgress, NoteCountsInEquality)
{
    EXPECT_EQ((DownloadProgress{0.5, std::nullopt}), (DownloadProgress{0.5, std::nullopt}));
    EXPECT_EQ((DownloadProgress{0.5, "1 MB"}), (DownloadProgress{0.5, "1 MB"}));
    // A note against no note is unequal even at the same fraction.
    EXPECT_NE((DownloadProgress{0.5, "1 MB"}), (DownloadProgress{0.5, std::nullopt}));
    EXPECT_NE((DownloadProgress{0.5, "1 MB"}), (DownloadProgress{0.5, "2 MB"}));
    EXPECT_NE((DownloadProgress{0.5, std::nullopt}), (DownloadProgress{0.25, std::nullopt}));
}

} // namespace
} // namespace orvane
