/*
 * Tests for learning words from a user's edits of inserted text. insertionOffset and
 * editedInsertion find what an inserted span became in the edited text. detail::words splits text
 * into words with ranges, and detail::distance counts edits between words. located and corrections
 * compare the inserted and edited text and return the pairs of heard and written words worth
 * learning, skipping written forms already known. Offsets and ranges are counted in UTF-16 units.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/text/CorrectionLearning.h"

using namespace orvane;
using namespace orvane::CorrectionLearning;

namespace orvane {
// Printers for gtest, so that failed comparisons show their values; each sits in its type's
// namespace, where gtest's lookup finds it.
void PrintTo(const LearnedWord& w, std::ostream* os)
{
    *os << "{" << w.heard << " -> " << w.written << (w.addsReplacement ? ", replacement}" : "}");
}
namespace CorrectionLearning {
void PrintTo(const Range& r, std::ostream* os)
{
    *os << r.start << "..<" << r.end;
}
void PrintTo(const Word& w, std::ostream* os)
{
    *os << "{" << w.text << (w.startsSentence ? " (start) " : " ") << w.range.start << "..<" << w.range.end << "}";
}
void PrintTo(const Located& l, std::ostream* os)
{
    // Located holds a LearnedWord from the outer namespace, so the outer printer is named
    // directly.
    orvane::PrintTo(l.word, os);
    *os << " at " << l.range.start << "..<" << l.range.end;
}
} // namespace CorrectionLearning
} // namespace orvane

namespace {

// An empty set of known words, so no written form is skipped.
const std::unordered_set<std::string> noneKnown;

} // namespace

TEST(CorrectionLearning, InsertionOffsetIsTheLastOccurrenceInUtf16Units)
{
    // The second "Привет мир." starts after eleven characters and a space, at 12. Empty text, text
    // that is absent, or a match only when case is ignored gives no offset.
    EXPECT_EQ(insertionOffset("Привет мир. Привет мир.", "Привет мир."), 12);
    EXPECT_EQ(insertionOffset("Привет мир.", ""), std::nullopt);
    EXPECT_EQ(insertionOffset("Привет мир.", "пока"), std::nullopt);
    EXPECT_EQ(insertionOffset("Привет мир.", "привет"), std::nullopt) << "no case folding";
    // An emoji is two UTF-16 units, a combining mark one.
    EXPECT_EQ(insertionOffset("👋 e\u0301 да", "да"), 6);
    EXPECT_EQ(insertionOffset("да", "да"), 0);
}

TEST(CorrectionLearning, EditedInsertionIsWhatTheInsertedSpanBecame)
{
    const std::string before = "Итог: раз два. Конец";
    // The text before the last occurrence of the insertion, "Итог: ", and the text after it, "
    // Конец", must both survive unchanged. What lies between them in the current text is returned,
    // empty when the span was deleted. A change to either side, or an insertion that is empty or
    // absent from the earlier text, gives nothing.
    EXPECT_EQ(editedInsertion(before, "раз два.", "Итог: раз три. Конец"), "раз три.");
    EXPECT_EQ(editedInsertion(before, "раз два.", "Итог: раз два. Конец"), "раз два.");
    EXPECT_EQ(editedInsertion(before, "раз два.", "Итог:  Конец"), "");
    EXPECT_EQ(editedInsertion(before, "раз два.", "Итоги: раз три. Конец"), std::nullopt);
    EXPECT_EQ(editedInsertion(before, "раз два.", "Итог: раз три. Конец!"), std::nullopt);
    // "Итог: Конец" has 11 characters, while the kept prefix and suffix need 6 + 6 = 12.
    EXPECT_EQ(editedInsertion(before, "раз два.", "Итог: Конец"), std::nullopt) << "shorter than the kept text";
    EXPECT_EQ(editedInsertion(before, "", "Итог: раз три. Конец"), std::nullopt);
    EXPECT_EQ(editedInsertion(before, "три", "Итог: раз три. Конец"), std::nullopt);
    // The last occurrence counts.
    EXPECT_EQ(editedInsertion("да да", "да", "да нет"), "нет");
    // Prefix and suffix must not overlap in the current text.
    EXPECT_EQ(editedInsertion("aXa", "X", "a"), std::nullopt);
    EXPECT_EQ(editedInsertion("👍 да 👋", "да", "👍 дa\u0301 👋"), "дa\u0301");
}

TEST(CorrectionLearning, WordsCarryUtf16RangesAndSentenceStarts)
{
    using detail::words;
    // Punctuation splits words and is dropped. A word starts a sentence when it comes first or
    // follows "!", but not when it follows a comma.
    EXPECT_EQ(words("Привет, мир! Как дела?"),
        (std::vector<Word>{
            {"Привет", true, {0, 6}},
            {"мир", false, {8, 11}},
            {"Как", true, {13, 16}},
            {"дела", false, {17, 21}},
        }));
    // Hyphens and both straight and curly apostrophes stay inside a word.
    EXPECT_EQ(words("колл-центр don't it’s"),
        (std::vector<Word>{
            {"колл-центр", true, {0, 10}},
            {"don't", false, {11, 16}},
            {"it’s", false, {17, 21}},
        }));
    // The emoji spans 0..2. "e", its mark and "x" span 3..6, and "2024" spans 7..11. After "…" and
    // a space come a two-unit letter and "b" at 13..16, a word taken as a sentence start after the
    // "…".
    EXPECT_EQ(words("👍 e\u0301x 2024… 𝐀b"),
        (std::vector<Word>{
            {"e\u0301x", true, {3, 6}},
            {"2024", false, {7, 11}},
            {"𝐀b", true, {13, 16}},
        }))
        << "an emoji is no word but shifts offsets by two units";
    EXPECT_TRUE(words("").empty());
    EXPECT_TRUE(words(" ,.!").empty());
}

TEST(CorrectionLearning, DistanceCountsCharacters)
{
    using detail::distance;
    // "малако" and "молоко" differ in two letters. Here a combining mark counts as a character of
    // its own, while an emoji counts as one.
    EXPECT_EQ(distance("", "абв"), 3u);
    EXPECT_EQ(distance("абв", ""), 3u);
    EXPECT_EQ(distance("малако", "молоко"), 2u);
    EXPECT_EQ(distance("fidbek", "feedback"), 4u);
    EXPECT_EQ(distance("e\u0301", "e"), 1u);
    EXPECT_EQ(distance("👍👍", "👍"), 1u);
}

TEST(CorrectionLearning, TransliterationCoversTheLowerCaseAlphabet)
{
    // Only the 33 lower-case letters are keys, and the hard and soft signs map to empty text.
    EXPECT_EQ(cyrillicToLatin().size(), 33u);
    const std::unordered_map<std::string, std::string> table{
        {"а", "a"},
        {"б", "b"},
        {"в", "v"},
        {"г", "g"},
        {"д", "d"},
        {"е", "e"},
        {"ё", "e"},
        {"ж", "zh"},
        {"з", "z"},
        {"и", "i"},
        {"й", "i"},
        {"к", "k"},
        {"л", "l"},
        {"м", "m"},
        {"н", "n"},
        {"о", "o"},
        {"п", "p"},
        {"р", "r"},
        {"с", "s"},
        {"т", "t"},
        {"у", "u"},
        {"ф", "f"},
        {"х", "h"},
        {"ц", "ts"},
        {"ч", "ch"},
        {"ш", "sh"},
        {"щ", "sch"},
        {"ъ", ""},
        {"ы", "y"},
        {"ь", ""},
        {"э", "e"},
        {"ю", "yu"},
        {"я", "ya"},
    };
    EXPECT_EQ(cyrillicToLatin(), table);
    EXPECT_EQ(cyrillicToLatin().at("щ"), "sch");
    EXPECT_EQ(cyrillicToLatin().at("ь"), "");
    EXPECT_FALSE(cyrillicToLatin().contains("Щ"));
}

TEST(CorrectionLearning, LearnsSimilarReplacements)
{
    struct Case {
        const char* name;
        std::string inserted;
        std::string edited;
        std::vector<Located> expected;
    };
    // Ranges are in the edited text: "deadline" spans 6..14 although "дедлайн" has seven letters,
    // and "колл-центр" spans 10..20. Distance 2 adds a replacement and distance 1 does not, and a
    // three-letter heard word such as "пдф" adds none. By the table "фидбек" becomes "fidbek", 4
    // edits from the 8 letters of "feedback", exactly one half, which is still accepted. Two
    // changed words of seven are within 0.3 of the words.
    const Case cases[] = {
        {"distance 2 adds a replacement", "купи свежее малако сегодня", "купи свежее молоко сегодня",
            {{{"малако", "молоко", true}, {12, 18}}}},
        {"distance 1 learns the term only", "купи свежее карова сегодня", "купи свежее корова сегодня",
            {{{"карова", "корова", false}, {12, 18}}}},
        {"transliterated, one side Latin", "у нас дедлайн в пятницу", "у нас deadline в пятницу",
            {{{"дедлайн", "deadline", true}, {6, 14}}}},
        {"similarity of exactly one half", "дай мне фидбек по задаче", "дай мне feedback по задаче",
            {{{"фидбек", "feedback", true}, {8, 16}}}},
        {"short heard adds no replacement", "отправь мне пдф сегодня", "отправь мне PDF сегодня",
            {{{"пдф", "PDF", false}, {12, 15}}}},
        {"two heard words", "позвони в кол центр завтра утром пожалуйста",
            "позвони в колл-центр завтра утром пожалуйста", {{{"кол центр", "колл-центр", true}, {10, 20}}}},
        {"case only", "я живу в москве", "я живу в Москве", {{{"москве", "Москве", false}, {9, 15}}}},
        {"one changed of four", "раз два три четыре", "раз два трм четыре", {{{"три", "трм", false}, {8, 11}}}},
        {"ranges count UTF-16 units", "👍 раз два три малако", "👍 раз два три молоко",
            {{{"малако", "молоко", true}, {15, 21}}}},
        {"two corrections", "мы купили малако и карову для фермы в деревне",
            "мы купили молоко и корову для фермы в деревне",
            {{{"малако", "молоко", true}, {10, 16}}, {{"карову", "корову", false}, {19, 25}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(located(c.inserted, c.edited, noneKnown), c.expected) << c.name;
}

TEST(CorrectionLearning, RefusesWhatIsNotACorrection)
{
    struct Case {
        const char* name;
        std::string inserted;
        std::string edited;
    };
    // Two changed words of six and one of three exceed 0.3 of the words, while 2 of 7 and 1 of 4
    // above were within it. Case changes at a sentence start and lowered case are refused. So are
    // three heard words even at 3 of 12, a written form of two characters, pure insertions and
    // deletions, and texts that have no words or no change.
    const Case cases[] = {
        {"two heard words in six", "позвони в кол центр завтра утром", "позвони в колл-центр завтра утром"},
        {"one changed of three", "купи малако сегодня", "купи молоко сегодня"},
        {"written of two characters", "это было окей вчера", "это было OK вчера"},
        {"dissimilar word", "купи свежее малако сегодня", "купи свежее хлеб сегодня"},
        {"case change at a sentence start", "Да. москва большая очень", "Да. Москва большая очень"},
        {"case change of the first word", "москва большая очень красивая", "Москва большая очень красивая"},
        {"lowered case", "я живу в Москве", "я живу в москве"},
        {"two written words for one", "мы купили малако вчера днём", "мы купили мало молока вчера днём"},
        {"three heard words", "я видел нью йорк сити вчера там и тут и ещё раз",
            "я видел Нью-Йорк вчера там и тут и ещё раз"},
        {"pure insertion", "купи молоко сегодня утром", "купи свежее молоко сегодня утром"},
        {"pure deletion", "купи свежее молоко сегодня утром", "купи молоко сегодня утром"},
        {"nothing inserted", "", "купи молоко"},
        {"everything deleted", "купи молоко", "  "},
        {"unchanged", "купи молоко сегодня", "купи молоко сегодня"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(located(c.inserted, c.edited, noneKnown), std::vector<Located>{}) << c.name;
}

TEST(CorrectionLearning, KnownWrittenFormsAreSkipped)
{
    const std::string inserted = "купи свежее малако сегодня";
    const std::string edited = "купи свежее Молоко сегодня";
    // Known forms are compared with the written word lower-cased. "молоко" skips "Молоко", but
    // "Молоко" in the set does not, and neither does the heard form "малако".
    EXPECT_TRUE(located(inserted, edited, {"молоко"}).empty());
    EXPECT_EQ(located(inserted, edited, {"Молоко", "малако"}).size(), 1u)
        << "known holds lower-case forms of the written word";
    // corrections gives the same pairs as located, without their ranges.
    EXPECT_EQ(corrections(inserted, edited, noneKnown), (std::vector<LearnedWord>{{"малако", "Молоко", true}}));
}

TEST(CorrectionLearning, SkippedBlocksStillCountAsChanged)
{
    // Ten words; the dissimilar change is skipped but counted, so together
    // with the learned one three words changed: still within 0.3 × 10.
    const std::string inserted = "раз два три четыре пять шесть семь восемь малако десять";
    EXPECT_EQ(located(inserted, "раз два три четыре пять шесть семь восемь молоко десять", noneKnown).size(), 1u);
    // "ЧЕТЫРЕ ПЯТЬ" forms one skipped block of two words; with "молоко", three of ten words
    // changed. The learned word starts after 42 units of preceding text.
    EXPECT_EQ(located(inserted, "раз два три ЧЕТЫРЕ ПЯТЬ шесть семь восемь молоко десять", noneKnown),
        (std::vector<Located>{{{"малако", "молоко", true}, {42, 48}}}));
    // One more capitalised word makes four changed, over three, so nothing is learned.
    EXPECT_TRUE(located(inserted, "раз два три ЧЕТЫРЕ ПЯТЬ ШЕСТЬ семь восемь молоко десять", noneKnown).empty());
}

TEST(CorrectionLearning, LearnedWordsHashOverAllFields)
{
    // The exact duplicate collapses, while the two that differ only in addsReplacement stay apart,
    // so equality and hashing both take in all three fields.
    std::unordered_set<LearnedWord> set{{"a", "b", true}, {"a", "b", false}, {"a", "b", true}};
    EXPECT_EQ(set.size(), 2u);
}
