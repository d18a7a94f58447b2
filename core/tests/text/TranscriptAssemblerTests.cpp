/*
 * Checks how TranscriptAssembler keeps timed pieces of recognised text. A new piece drops every
 * kept part that starts at or after its start, and also any part that overruns its start by more
 * than 0.01 s. split() cuts the joined text after the last final part, and text() joins both
 * halves with one space.
 */
#include <gtest/gtest.h>

#include "core/text/TranscriptAssembler.h"

using namespace orvane;
using Part = TranscriptAssembler::Part;
using Split = TranscriptAssembler::Split;

TEST(TranscriptAssembler, StartsEmpty)
{
    TranscriptAssembler a;
    EXPECT_TRUE(a.parts().empty());
    EXPECT_EQ(a.split(), (Split{"", ""}));
    EXPECT_EQ(a.text(), "");
    EXPECT_TRUE(a.pieces().empty());
}

TEST(TranscriptAssembler, APieceWithTheSameStartReplacesTheEarlierOne)
{
    TranscriptAssembler a;
    a.add(0.0, 1.0, "раз", false);
    a.add(0.0, 1.2, "раз два", true);
    EXPECT_EQ(a.parts(), (std::vector<Part>{{0.0, 1.2, "раз два", true}}));
    EXPECT_EQ(a.split(), (Split{"раз два", ""}));
}

TEST(TranscriptAssembler, OverlapsWithinTenMillisecondsAreTolerated)
{
    TranscriptAssembler touching;
    touching.add(0.0, 1.0, "раз", true);
    // This piece starts 0.005 s before the first part ends, which is within the 0.01 s allowance,
    // so both parts stay.
    touching.add(0.995, 2.0, "два", false);
    EXPECT_EQ(touching.parts().size(), 2u);
    EXPECT_EQ(touching.text(), "раз два");

    TranscriptAssembler overlapping;
    overlapping.add(0.0, 1.0, "раз", true);
    // This piece overlaps by 0.1 s, so the earlier part is dropped even though it was final.
    overlapping.add(0.9, 2.0, "два", false);
    EXPECT_EQ(overlapping.parts(), (std::vector<Part>{{0.9, 2.0, "два", false}}));
}

TEST(TranscriptAssembler, AnEarlierPieceReplacesEverythingAfterIt)
{
    TranscriptAssembler a;
    a.add(0.0, 0.5, "ноль", true);
    a.add(2.0, 3.0, "три", true);
    // Starting at 1.0, this piece drops the part at 2.0. The part at 0.0 ends at 0.5, before 1.0,
    // so it stays.
    a.add(1.0, 1.5, "один", false);
    EXPECT_EQ(a.parts(), (std::vector<Part>{{0.0, 0.5, "ноль", true}, {1.0, 1.5, "один", false}}));
    EXPECT_EQ(a.split(), (Split{"ноль", "один"}));
}

TEST(TranscriptAssembler, SplitsAfterTheLastFinalPart)
{
    TranscriptAssembler a;
    a.add(0, 1, "a", true);
    a.add(1, 2, "b", false);
    a.add(2, 3, "c", true);
    a.add(3, 4, "d", false);
    // b is not final, but it lies before the final part c, so it goes into the final half.
    EXPECT_EQ(a.split(), (Split{"a b c", "d"}));
    EXPECT_EQ(a.text(), "a b c d");

    TranscriptAssembler tentative;
    tentative.add(0, 1, "a", false);
    tentative.add(1, 2, "b", false);
    // With no final part, the whole text falls in the volatile half.
    EXPECT_EQ(tentative.split(), (Split{"", "a b"}));
}

TEST(TranscriptAssembler, TrimsBlanksAndKeepsEmptyPiecesOutOfTheText)
{
    TranscriptAssembler a;
    a.add(0, 1, " \tпривет 👋\t ", true);
    // A blank piece stays as a part with empty text and keeps its times in pieces(), but it adds
    // no space to the text.
    a.add(1, 2, "   ", false);
    a.add(2, 3, "мир", false);
    EXPECT_EQ(a.parts()[0].text, "привет 👋");
    EXPECT_EQ(a.split(), (Split{"привет 👋", "мир"}));
    EXPECT_EQ(a.text(), "привет 👋 мир");
    EXPECT_EQ(a.pieces(), (std::vector<TimedText>{{0, 1, "привет 👋"}, {1, 2, ""}, {2, 3, "мир"}}));
}

TEST(TranscriptAssembler, EmptyFinalTextLeavesOnlyTheVolatilePart)
{
    TranscriptAssembler a;
    a.add(0, 1, " ", true);
    a.add(1, 2, "ещё", false);
    EXPECT_EQ(a.split(), (Split{"", "ещё"}));
    EXPECT_EQ(a.text(), "ещё");
}
