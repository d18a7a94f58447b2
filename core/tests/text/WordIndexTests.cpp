#include <gtest/gtest.h>

#include "core/text/WordIndex.h"

using namespace orvane;

namespace {

// An index of a text for a set of words, looked up by the words themselves.
struct Indexed {
    Indexed(const icu::UnicodeString& text, std::initializer_list<std::u16string_view> folded)
        : words(wordsOf(folded))
        , index(text, words)
    {
    }
    Indexed(const Indexed&) = delete;

    static WordIndex::Words wordsOf(std::initializer_list<std::u16string_view> folded)
    {
        WordIndex::Words words;
        for (const std::u16string_view word : folded)
            words.add(word);
        return words;
    }
    std::vector<int32_t> starts(std::u16string_view folded) const { return index.starts(number(folded)); }
    std::size_t recorded(std::u16string_view folded) const { return index.recorded(number(folded)); }
    int32_t number(std::u16string_view folded) const
    {
        const int32_t found = words.find(folded);
        EXPECT_GE(found, 0) << "not in the set: " << std::u16string(folded).size() << " units";
        return found;
    }

    WordIndex::Words words;
    WordIndex index;
};

} // namespace

TEST(WordIndex, FindsWordsByTheirFoldedForm)
{
    const Indexed indexed(
        icu::UnicodeString(u"Кот, КОТ и котёнок; x1 X1-ok"), {u"кот", u"котёнок", u"x1", u"ok", u"ко"});
    ASSERT_TRUE(indexed.index.usable());
    EXPECT_EQ(indexed.starts(u"кот"), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(indexed.starts(u"котёнок"), (std::vector<int32_t>{11}));
    EXPECT_EQ(indexed.starts(u"x1"), (std::vector<int32_t>{20, 23}));
    EXPECT_EQ(indexed.starts(u"ok"), (std::vector<int32_t>{26}));
    EXPECT_TRUE(indexed.starts(u"ко").empty());
    EXPECT_EQ(indexed.recorded(u"кот"), 2u);
}

TEST(WordIndex, TextsThatNeedFullFoldingAreNotIndexed)
{
    const WordIndex::Words words = Indexed::wordsOf({u"ёж", u"straße", u"x", u"y"});
    EXPECT_FALSE(WordIndex(icu::UnicodeString(u"Straße"), words).usable());
    EXPECT_FALSE(WordIndex(icu::UnicodeString(u"İstanbul"), words).usable());
    EXPECT_TRUE(WordIndex(icu::UnicodeString(u"Ёж, ΣΊΣΥΦΟΣ, \u212A, 👍"), words).usable());
    EXPECT_TRUE(WordIndex::foldsSimply(icu::UnicodeString(u"Ёлка")));
    EXPECT_FALSE(WordIndex::foldsSimply(icu::UnicodeString(u"ﬁ")));
    // Folded as three code points, though its decomposed form does not change.
    EXPECT_FALSE(WordIndex::foldsSimply(icu::UnicodeString(u"\u0390")));
    EXPECT_FALSE(WordIndex(icu::UnicodeString(u"x \u03B0 y"), words).usable());
}

TEST(WordIndex, FollowsReplacements)
{
    // "кот и КОТ и кошка" with both cats replaced by "пёс-пёс".
    Indexed indexed(icu::UnicodeString(u"кот и КОТ и кошка"), {u"кот", u"пёс", u"и", u"кошка"});
    WordIndex& index = indexed.index;
    index.replace({{0, 3}, {6, 9}}, icu::UnicodeString(u"пёс-пёс"));
    ASSERT_TRUE(index.usable());
    EXPECT_TRUE(indexed.starts(u"кот").empty());
    EXPECT_EQ(indexed.recorded(u"кот"), 2u);
    EXPECT_EQ(indexed.starts(u"пёс"), (std::vector<int32_t>{0, 4, 10, 14}));
    EXPECT_EQ(indexed.starts(u"и"), (std::vector<int32_t>{8, 18}));
    EXPECT_EQ(indexed.starts(u"кошка"), (std::vector<int32_t>{20}));

    // A second edit on the new text: "пёс-пёс и пёс-пёс и кошка" loses its first word.
    index.replace({{0, 7}}, icu::UnicodeString());
    EXPECT_EQ(indexed.starts(u"пёс"), (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(indexed.starts(u"и"), (std::vector<int32_t>{1, 11}));
    EXPECT_EQ(indexed.starts(u"кошка"), (std::vector<int32_t>{13}));

    // Text that needs full folding makes the index unusable.
    index.replace({{3, 6}}, icu::UnicodeString(u"ß"));
    EXPECT_FALSE(index.usable());
}

// Given the words a dictionary looks up, the index records those alone, by
// the numbers the set gave them, in every script and letter case; the text
// and the words it gains by a replacement are read alike.
TEST(WordIndex, RecordsOnlyTheGivenWords)
{
    WordIndex::Words words;
    const int32_t cat = words.add(u"кот");
    const int32_t ok = words.add(u"ok");
    const int32_t emoji = words.add(u"𝐀bc");
    EXPECT_EQ(words.add(u"кот"), cat);
    EXPECT_EQ(words.find(u"ok"), ok);
    EXPECT_EQ(words.find(u"и"), -1);
    EXPECT_EQ(words.size(), 3u);

    WordIndex index(icu::UnicodeString(u"Кот, КОТ и котёнок; OK-ok 𝐀BC"), words);
    ASSERT_TRUE(index.usable());
    EXPECT_TRUE(index.indexes(words));
    EXPECT_FALSE(index.indexes(WordIndex::Words()));
    EXPECT_EQ(index.starts(cat), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(index.starts(ok), (std::vector<int32_t>{20, 23}));
    EXPECT_EQ(index.starts(emoji), (std::vector<int32_t>{26}));
    EXPECT_EQ(index.starts(words.find(u"кот")), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(words.find(u"и"), -1);
    EXPECT_TRUE(index.starts(words.find(u"и")).empty());
    EXPECT_EQ(index.recorded(words.find(u"котёнок")), 0u);

    // "Кот" becomes "ok и кот": the new words are read with the same set.
    index.replace({{0, 3}}, icu::UnicodeString(u"ok и кот"));
    EXPECT_EQ(index.starts(cat), (std::vector<int32_t>{5, 10}));
    EXPECT_EQ(index.starts(ok), (std::vector<int32_t>{0, 25, 28}));
}

// Many words: every one keeps its number as the set grows.
TEST(WordIndex, WordsKeepTheirNumbersAsTheSetGrows)
{
    WordIndex::Words words;
    std::vector<std::u16string> added;
    for (int i = 0; i < 2000; ++i) {
        std::u16string word = u"w";
        for (char c : std::to_string(i * 7919))
            word += static_cast<char16_t>(c);
        added.push_back(word);
        EXPECT_EQ(words.add(word), i);
    }
    for (std::size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(words.find(added[i]), static_cast<int32_t>(i));
    EXPECT_EQ(words.find(u"w"), -1);
}

// After edits of few ranges and of many, each word is found where an index
// of the edited text made anew finds it.
TEST(WordIndex, FollowsEditsOfAnyNumberOfRanges)
{
    for (const std::size_t replaced : {1u, 2u, 4u, 5u, 9u, 12u}) {
        SCOPED_TRACE(replaced);
        // "кот пёс кот пёс …": the first `replaced` cats become "мышь и ёж",
        // then every hedgehog becomes "я".
        icu::UnicodeString text;
        for (int i = 0; i < 12; ++i)
            text.append(i == 0 ? u"" : u" ").append(u"кот пёс");
        const std::initializer_list<std::u16string_view> looked = {u"кот", u"пёс", u"мышь", u"и", u"ёж", u"я"};
        Indexed indexed(text, looked);
        WordIndex& index = indexed.index;
        std::vector<WordIndex::Range> cats;
        for (int32_t at = text.indexOf(u"кот"); at >= 0 && cats.size() < replaced; at = text.indexOf(u"кот", at + 1))
            cats.push_back({at, at + 3});
        const icu::UnicodeString mouse(u"мышь и ёж");
        index.replace(cats, mouse);
        for (auto r = cats.rbegin(); r != cats.rend(); ++r)
            text.replace(r->start, r->end - r->start, mouse);
        std::vector<WordIndex::Range> hedgehogs;
        for (int32_t at = text.indexOf(u"ёж"); at >= 0; at = text.indexOf(u"ёж", at + 1))
            hedgehogs.push_back({at, at + 2});
        index.replace(hedgehogs, icu::UnicodeString(u"я"));
        for (auto r = hedgehogs.rbegin(); r != hedgehogs.rend(); ++r)
            text.replace(r->start, r->end - r->start, icu::UnicodeString(u"я"));

        const Indexed fresh(text, looked);
        ASSERT_TRUE(index.usable());
        for (const std::u16string_view word : looked)
            EXPECT_EQ(indexed.starts(word), fresh.starts(word)) << std::u16string(word).size();
        EXPECT_TRUE(indexed.starts(u"ёж").empty());
        EXPECT_EQ(indexed.starts(u"кот").size(), 12 - replaced);
    }
}
