/*
 * Checks the text rules of ChunkContext: the 15-second chunk limit, when a text counts as
 * punctuated, and how `tail` picks the end of a transcript to carry forward. Tail lengths are
 * counted in user-perceived characters (graphemes) through TextServices, not in bytes, so the
 * cases mix Cyrillic, emoji with skin-tone modifiers and combining marks.
 */
#include <gtest/gtest.h>

#include "core/services/ChunkContext.h"
#include "core/common/TextServices.h"

using namespace orvane;

namespace {

// Joins `count` copies of `word` with single spaces, so words(3) gives three words and two spaces,
// and words(0) gives an empty string.
std::string words(int count, std::string_view word = "слово")
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        out += word;
    }
    return out;
}

} // namespace

TEST(ChunkContext, ChunksAreAtMostFifteenSeconds)
{
    EXPECT_EQ(ChunkContext::maxChunkSeconds, 15.0);
}

TEST(ChunkContext, PunctuatedMeansAMarkPerFifteenWords)
{
    // Each case checks the rule marks × 15 ≥ words. For example, "a:b " + words(14) is 15 words
    // with one colon, and 1 × 15 ≥ 15 holds. Blank or whitespace-only text is never punctuated.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},
        {" \n\t ", false},
        {"...", true},             // one word, three marks
        {words(30) + ",,", true},  // 2 × 15 ≥ 30
        {words(31) + ",,", false}, // 2 × 15 < 31
        {words(15) + "…", true},   // the ellipsis counts
        {words(16) + ";", false},
        {"a:b " + words(14), true},
        {words(15, "да\n"), false}, // line breaks separate words too
        {"Hello!\n\nWorld", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ChunkContext::isPunctuated(text), expected) << text;
}

TEST(ChunkContext, TailOfAShortPunctuatedTextIsTheWholeTrimmedText)
{
    const std::string text = "Мы договорились встретиться завтра, в десять утра. Потом обсудим план.";
    EXPECT_LT(TextServices::graphemeCount(text), 120u);
    EXPECT_EQ(ChunkContext::tail("  \n" + text + " \n"), text);
    // Forty words with no mark fail the punctuation rule, so no tail comes back. Whitespace-only
    // input also gives none.
    EXPECT_EQ(ChunkContext::tail(words(40)), std::nullopt);
    EXPECT_EQ(ChunkContext::tail("   "), std::nullopt);
}

TEST(ChunkContext, TailOfALongTextStartsAtAWordWithinItsLast120Characters)
{
    std::string text;
    while (TextServices::graphemeCount(text) < 500)
        text += "Ёлки, палки и снова ёлки. ";
    text = TextServices::trimmed(text);
    const auto tail = ChunkContext::tail(text);
    ASSERT_TRUE(tail);
    EXPECT_LE(TextServices::graphemeCount(*tail), 120u);
    EXPECT_TRUE(text.ends_with(*tail));
    // It begins just after the first space of the last 120 characters.
    const std::size_t lastStart = text.size() - tail->size();
    EXPECT_EQ(text[lastStart - 1], ' ');
    // Cutting the last 120 UTF-16 units matches the last 120 characters only while every character
    // of the repeated phrase is a single unit.
    std::u16string u = TextServices::toUtf16(text);
    const std::string last120 = TextServices::fromUtf16(u.substr(u.size() - 120));
    EXPECT_EQ(last120.substr(last120.find(' ') + 1), *tail);
}

TEST(ChunkContext, TailWithoutASpaceIsTheLast120Characters)
{
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "ж,👍🏽";
    const auto tail = ChunkContext::tail(text);
    ASSERT_TRUE(tail);
    EXPECT_EQ(TextServices::graphemeCount(*tail), 120u);
    EXPECT_TRUE(text.ends_with(*tail));
}

TEST(ChunkContext, TailStartsAfterAWholeSpaceNotAfterOneCarryingAMark)
{
    // " \u0301" (a space with a combining acute) is one character, not a
    // place to cut: the tail begins after the first plain space.
    std::string text;
    while (TextServices::graphemeCount(text) < 200)
        text += "a, b. ";
    // The last 120 characters: 114 letters, the marked space, "b. c.".
    text += std::string(114, 'x') + " \u0301b. c.";
    const auto tail = ChunkContext::tail(text);
    ASSERT_TRUE(tail);
    EXPECT_EQ(*tail, "c.");
}
