/*
 * Checks WordUnits and WordIndex against a reference that walks each text one code point at a time
 * with ICU, marking every unit of a letter or number and storing its case-folded form. Each vector
 * path must fill the same 64-bit masks and folded units, and must report false for any text
 * holding a character that folds complexly. The word hash must ignore the padding after a word and
 * agree with the word set's hash. The index must record each word of its set at exactly the starts
 * of the runs of word units that fold to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "core/tests/text/WordTexts.h"
#include "core/text/CodeUnits.h"
#include "core/text/WordIndex.h"
#include "core/text/WordUnits.h"

using namespace orvane;

namespace {

// A text read one code point at a time.
struct Reference {
    // Cleared at the first code point that folds complexly. word and folded then stop short of the
    // text and are not read.
    bool simple = true;
    std::vector<bool> word; // by unit
    std::u16string folded;  // by unit, where `word` holds
};

Reference referenceOf(std::u16string_view text)
{
    Reference reference;
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(text.data(), i, length, c);
        if (CodeUnits::foldsComplexly(c)) {
            reference.simple = false;
            return reference;
        }
        const bool word = WordIndex::isLetterOrNumber(c);
        const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        // Both units of a surrogate pair take their code point's flag, and the folded form is
        // split into the same number of units, so both vectors stay aligned with the text.
        for (int32_t k = 0; k < U16_LENGTH(c); ++k) {
            reference.word.push_back(word);
            reference.folded += U16_LENGTH(c) == 1 ? static_cast<char16_t>(f) : k == 0 ? U16_LEAD(f) : U16_TRAIL(f);
        }
    }
    return reference;
}

// Returns the portable path and, when it differs, the fastest one on this machine.
std::vector<VectorPath> paths()
{
    std::vector<VectorPath> all{VectorPath::portable};
    if (fastestPath() != VectorPath::portable)
        all.push_back(fastestPath());
    return all;
}

std::string described(std::u16string_view text)
{
    std::string out;
    icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
    // Used only in failure messages: the unit count and at most 80 bytes of the UTF-8 text.
    return std::to_string(text.size()) + " units: " + out.substr(0, 80);
}

// Each path reads the texts in turn into one set of marks, as the index
// does, and agrees with the reference unit for unit.
void expectReadAsTheReference(const std::vector<std::u16string>& texts)
{
    for (const VectorPath path : paths()) {
        SCOPED_TRACE(static_cast<int>(path));
        // One set of marks serves all the texts, so any bits or units left over from a longer
        // earlier text would show up as differences.
        WordUnits::Marks marks;
        for (const std::u16string& text : texts) {
            SCOPED_TRACE(described(text));
            const Reference reference = referenceOf(text);
            ASSERT_EQ(WordUnits::read(text, path, marks), reference.simple);
            if (!reference.simple)
                continue;
            // There is one 64-bit mask per 64 units, rounded up. For example, 130 units give 3
            // masks, and bits 130 to 191 must be clear.
            ASSERT_EQ(marks.words.size(), (text.size() + 63) / 64);
            ASSERT_GE(marks.folded.size(), text.size() + WordUnits::padding);
            // Folded units are compared only where the word bit is set; elsewhere their value is
            // not checked.
            for (std::size_t i = 0; i < marks.words.size() * 64; ++i) {
                const bool word = ((marks.words[i / 64] >> (i % 64)) & 1) != 0;
                ASSERT_EQ(word, i < text.size() && reference.word[i]) << "unit " << i;
                if (word) {
                    ASSERT_EQ(marks.folded[i], reference.folded[i]) << "unit " << i;
                }
            }
        }
    }
}

} // namespace

TEST(WordUnits, AwkwardTextsAreReadAsOneCodePointAtATime)
{
    expectReadAsTheReference(texts::awkwardWordTexts());
}

// Every unit of the plane that folds simply, in order and in blocks of plain
// units alone; every one that does not, at block edges and inside blocks.
TEST(WordUnits, EveryUnitIsReadAsOneCodePointAtATime)
{
    std::u16string all;
    std::u16string plain;
    std::vector<char16_t> complex;
    for (UChar32 c = 0; c < 0x10000; ++c) {
        if (U16_IS_SURROGATE(c))
            continue;
        if (CodeUnits::foldsComplexly(c))
            complex.push_back(static_cast<char16_t>(c));
        else
            all += static_cast<char16_t>(c);
        // ASCII plus U+0400 to U+045F gives 224 units; shuffled eight times, they make 1,792 units
        // drawn from these ranges alone.
        if (c < 0x80 || (c >= 0x400 && c < 0x460))
            plain += static_cast<char16_t>(c);
    }
    std::u16string mixed;
    std::mt19937 random(7);
    for (int round = 0; round < 8; ++round) {
        std::shuffle(plain.begin(), plain.end(), random);
        mixed += plain;
    }
    expectReadAsTheReference({all, mixed});

    // Without this, the loop below could pass with no texts to read.
    ASSERT_FALSE(complex.empty());
    std::vector<std::u16string> failing;
    for (const char16_t c : complex) {
        // These places put the unit at the start, inside the first mask, on both sides of the
        // 64-unit edge, and inside the second mask of a 130-unit text.
        for (const std::size_t at : {0u, 7u, 63u, 64u, 100u}) {
            std::u16string text = mixed.substr(0, 130);
            text[at] = c;
            failing.push_back(text);
        }
    }
    expectReadAsTheReference(failing);
}

// A word's hash depends on its units alone, on every one of them, and agrees
// with the hash the word sets give it.
TEST(WordUnits, HashesTheUnitsOfAWordAlone)
{
    std::mt19937 random(5);
    for (std::size_t length = 0; length <= 70; ++length) {
        SCOPED_TRACE(length);
        std::u16string word;
        for (std::size_t i = 0; i < length; ++i)
            word += static_cast<char16_t>(u'а' + random() % 32);
        // Both copies carry padding units after the word, zeros in one and random units in the
        // other, so equal hashes show the padding is not read.
        std::u16string zeros = word + std::u16string(WordUnits::padding, u'\0');
        std::u16string noise = word;
        for (std::size_t i = 0; i < WordUnits::padding; ++i)
            noise += static_cast<char16_t>(random());
        const uint64_t hash = WordUnits::hash(zeros.data(), length);
        EXPECT_EQ(WordUnits::hash(noise.data(), length), hash);
        EXPECT_EQ(WordIndex::Words::hashOf(word), hash);
        if (length > 0) {
            // Dropping the last unit must change the hash, including a one-unit word against the
            // empty word.
            EXPECT_NE(WordUnits::hash(zeros.data(), length - 1), hash);
        }
        for (std::size_t i = 0; i < length; ++i) {
            std::u16string changed = zeros;
            changed[i] = u'я' + 1;
            EXPECT_NE(WordUnits::hash(changed.data(), length), hash) << "unit " << i;
        }
    }
}

// The index records every word of its set where a reading one code point at
// a time finds it, and nothing else.
TEST(WordIndex, RecordsTheWordsOfItsSetWhereTheyStand)
{
    std::mt19937 random(11);
    for (const std::u16string& text : texts::awkwardWordTexts()) {
        SCOPED_TRACE(described(text));
        const Reference reference = referenceOf(text);
        std::map<std::u16string, std::vector<int32_t>> found;
        // Each maximal run of word units is one word, keyed by its folded units and holding the
        // list of its starts.
        for (std::size_t i = 0; reference.simple && i < text.size(); ++i) {
            if (!reference.word[i] || (i > 0 && reference.word[i - 1]))
                continue;
            std::size_t end = i;
            while (end < text.size() && reference.word[end])
                ++end;
            found[reference.folded.substr(i, end - i)].push_back(static_cast<int32_t>(i));
        }
        WordIndex::Words words;
        // About a quarter of the found words stay out of the set, and two extra words are added,
        // so the index is shown to record only its set's words.
        std::vector<std::u16string> looked{u"absent", u"ко"};
        for (const auto& [word, starts] : found) {
            if (random() % 4 != 0)
                looked.push_back(word);
        }
        for (const std::u16string& word : looked)
            words.add(word);
        const WordIndex index(icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())), words);
        ASSERT_EQ(index.usable(), reference.simple);
        if (!reference.simple)
            continue;
        for (const std::u16string& word : looked) {
            const auto where = found.find(word);
            // A set word that no run folds to must have no starts.
            EXPECT_EQ(index.starts(words.find(word)), where == found.end() ? std::vector<int32_t>() : where->second)
                << described(word);
        }
    }
}
