#include <gtest/gtest.h>

#include "core/text/WordIndex.h"

using namespace orvane;

namespace {

std::vector<int32_t> starts(const WordIndex& index, std::u16string_view key)
{
    return index.starts(key);
}

} // namespace

TEST(WordIndex, FindsWordsByTheirFoldedForm)
{
    const WordIndex index(icu::UnicodeString(u"Кот, КОТ и котёнок; x1 X1-ok"));
    ASSERT_TRUE(index.usable());
    EXPECT_EQ(starts(index, u"кот"), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(starts(index, u"котёнок"), (std::vector<int32_t>{11}));
    EXPECT_EQ(starts(index, u"x1"), (std::vector<int32_t>{20, 23}));
    EXPECT_EQ(starts(index, u"ok"), (std::vector<int32_t>{26}));
    EXPECT_TRUE(starts(index, u"ко").empty());
    EXPECT_EQ(index.recorded(u"кот"), 2u);
}

TEST(WordIndex, TextsThatNeedFullFoldingAreNotIndexed)
{
    EXPECT_FALSE(WordIndex(icu::UnicodeString(u"Straße")).usable());
    EXPECT_FALSE(WordIndex(icu::UnicodeString(u"İstanbul")).usable());
    EXPECT_TRUE(WordIndex(icu::UnicodeString(u"Ёж, ΣΊΣΥΦΟΣ, \u212A, 👍")).usable());
    EXPECT_TRUE(WordIndex::foldsSimply(icu::UnicodeString(u"Ёлка")));
    EXPECT_FALSE(WordIndex::foldsSimply(icu::UnicodeString(u"ﬁ")));
    // Folded as three code points, though its decomposed form does not change.
    EXPECT_FALSE(WordIndex::foldsSimply(icu::UnicodeString(u"\u0390")));
    EXPECT_FALSE(WordIndex(icu::UnicodeString(u"x \u03B0 y")).usable());
}

TEST(WordIndex, FollowsReplacements)
{
    // "кот и КОТ и кошка" with both cats replaced by "пёс-пёс".
    WordIndex index(icu::UnicodeString(u"кот и КОТ и кошка"));
    index.replace({{0, 3}, {6, 9}}, icu::UnicodeString(u"пёс-пёс"));
    ASSERT_TRUE(index.usable());
    EXPECT_TRUE(starts(index, u"кот").empty());
    EXPECT_EQ(index.recorded(u"кот"), 2u);
    EXPECT_EQ(starts(index, u"пёс"), (std::vector<int32_t>{0, 4, 10, 14}));
    EXPECT_EQ(starts(index, u"и"), (std::vector<int32_t>{8, 18}));
    EXPECT_EQ(starts(index, u"кошка"), (std::vector<int32_t>{20}));

    // A second edit on the new text: "пёс-пёс и пёс-пёс и кошка" loses its first word.
    index.replace({{0, 7}}, icu::UnicodeString());
    EXPECT_EQ(starts(index, u"пёс"), (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(starts(index, u"и"), (std::vector<int32_t>{1, 11}));
    EXPECT_EQ(starts(index, u"кошка"), (std::vector<int32_t>{13}));

    // Text that needs full folding makes the index unusable.
    index.replace({{3, 6}}, icu::UnicodeString(u"ß"));
    EXPECT_FALSE(index.usable());
}
