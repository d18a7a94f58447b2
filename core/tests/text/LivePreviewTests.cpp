/*
 * Checks two things. First, how a partial transcript joins its settled and volatile text. Second,
 * how the preview composer builds its result: a settled part taken from decoded progress, and a
 * volatile part made of the timed pieces whose middle the progress has not yet passed.
 */
#include <gtest/gtest.h>

#include "core/text/LivePreviewComposer.h"
#include "core/text/LiveResults.h"

using namespace orvane;
using LivePreviewComposer::Composition;

TEST(PartialTranscript, TextJoinsTheNonEmptyParts)
{
    EXPECT_EQ((PartialTranscript{"Привет", "", {}}.text()), "Привет");
    EXPECT_EQ((PartialTranscript{"", "", {}}.text()), "");
    EXPECT_EQ((PartialTranscript{"", "мир", {}}.text()), "мир");
    // With both parts present they are joined with one space, so "Привет," and "мир 👋" give
    // "Привет, мир 👋".
    EXPECT_EQ((PartialTranscript{"Привет,", "мир 👋", {}}.text()), "Привет, мир 👋");
}

TEST(LivePreviewComposer, WithoutProgressEverythingIsVolatile)
{
    const std::vector<TimedText> pieces{{0, 1, "a"}, {1, 2, ""}, {2, 3, "b"}};
    // With no progress the settled part is empty, and the non-empty pieces are joined with single
    // spaces. The empty middle piece adds no extra space.
    EXPECT_EQ(LivePreviewComposer::compose(std::nullopt, pieces, 0), (Composition{"", "a b"}));
    EXPECT_EQ(LivePreviewComposer::compose(std::nullopt, {}, 0), (Composition{"", ""}));
}

TEST(LivePreviewComposer, KeepsThePiecesWhoseMiddleIsNotCoveredYet)
{
    // Middles on the recording clock: 2.0, 4.0 (equal to the covered end, so kept) and 5.25.
    const std::vector<TimedText> pieces{{0.0, 2.0, "раз"}, {2.5, 3.5, "два"}, {3.5, 5.0, "три"}};
    // The offset 1.0 is added to each piece's times before its middle is compared with the covered
    // end 4.0. Only a middle strictly below the end is dropped.
    EXPECT_EQ(
        LivePreviewComposer::compose(LiveProgress{"Раз два", 4.0}, pieces, 1.0), (Composition{"Раз два", "два три"}));
    // Without the offset the middles are 1.0, 3.0 and 4.25.
    EXPECT_EQ(LivePreviewComposer::compose(LiveProgress{"Раз два", 4.0}, pieces, 0.0), (Composition{"Раз два", "три"}));
    // Progress that covers everything leaves no volatile part.
    EXPECT_EQ(
        LivePreviewComposer::compose(LiveProgress{"Раз два три", 9.0}, pieces, 1.0), (Composition{"Раз два три", ""}));
}

TEST(LivePreviewComposer, ProgressWithEmptyTextCountsAsNone)
{
    const std::vector<TimedText> pieces{{0.0, 2.0, "раз"}, {2.5, 3.5, "два"}};
    // Empty progress text counts as no progress, even though its covered end of 100.0 would
    // otherwise pass every piece.
    EXPECT_EQ(LivePreviewComposer::compose(LiveProgress{"", 100.0}, pieces, 0), (Composition{"", "раз два"}));
}
