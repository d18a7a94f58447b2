// Against the system's dictionaries: hunspell with Debian's hunspell-ru.

#include "platform/hunspell/HunspellSpellChecker.h"

#include "core/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

namespace orvane {
namespace {

// True when item appears in list.
bool has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(HunspellSpellChecker, RussianDictionaryIsFoundAndChecksLowerCaseWords)
{
    HunspellSpellChecker checker;
    // The installed language list must hold "ru" before any word is checked.
    ASSERT_TRUE(has(checker.availableLanguages(), "ru")) << "hunspell-ru is installed by scripts/deps";
    struct Case {
        const char* word;
        bool correct;
    };
    // A proper name in lower case, a doubled letter, a Latin word and the empty string must all
    // fail in Russian.
    const std::vector<Case> cases = {
        {"собаку", true},
        {"дом", true},
        {"парке", true},
        {"москву", false}, // a proper name is spelled with its capital only
        {"Москву", true},
        {"собакку", false},
        {"hello", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checker.isSpelledCorrectly(c.word, "ru"), c.correct) << c.word;
    }
    // A phrase passes only when every word does: one misspelled word fails the whole phrase.
    EXPECT_TRUE(checker.isSpelledCorrectly("я вижу собаку", "ru"));
    EXPECT_FALSE(checker.isSpelledCorrectly("я вижу сабаку", "ru"));
}

TEST(HunspellSpellChecker, EnglishDictionaryIsFoundToo)
{
    HunspellSpellChecker checker;
    ASSERT_TRUE(has(checker.availableLanguages(), "en")) << "hunspell-en-us is installed by scripts/deps";
    EXPECT_TRUE(checker.isSpelledCorrectly("hello world", "en"));
    EXPECT_FALSE(checker.isSpelledCorrectly("helo", "en"));
    // A Russian word fails against the English dictionary.
    EXPECT_FALSE(checker.isSpelledCorrectly("собаку", "en"));
}

TEST(HunspellSpellChecker, LanguageWithoutADictionaryIsNeitherListedNorAccepted)
{
    test::TempFolder empty;
    // Given only an empty folder, the checker should find no languages, so "ru" is refused even
    // though the system has it.
    HunspellSpellChecker checker({empty.path()});
    EXPECT_TRUE(checker.availableLanguages().empty());
    EXPECT_FALSE(checker.isSpelledCorrectly("собаку", "ru"));
}

TEST(HunspellSpellChecker, DictionariesAreReadFromTheGivenFolders)
{
    test::TempFolder folder;
    // A minimal dictionary: an .aff that names UTF-8 and a .dic whose first line is its word
    // count, 2.
    std::ofstream(folder / "xx_XX.aff") << "SET UTF-8\n";
    std::ofstream(folder / "xx_XX.dic") << "2\nfoo\nbar\n";
    std::ofstream(folder / "yy_YY.dic") << "1\nlonely\n"; // no .aff: not a dictionary
    HunspellSpellChecker checker({folder.path()});
    // "xx_XX" is listed as "xx", while yy_YY lacks its .aff and is left out.
    EXPECT_EQ(checker.availableLanguages(), std::vector<std::string>{"xx"});
    EXPECT_TRUE(checker.isSpelledCorrectly("foo bar", "xx"));
    EXPECT_FALSE(checker.isSpelledCorrectly("baz", "xx"));
    EXPECT_FALSE(checker.isSpelledCorrectly("lonely", "yy"));
}

TEST(HunspellSpellChecker, OneInstanceServesSeveralThreads)
{
    HunspellSpellChecker checker;
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Four threads each make 200 pairs of checks on the same checker, 800 pairs in all; any wrong
    // answer increments the atomic counter.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (!checker.isSpelledCorrectly("собаку", "ru") || checker.isSpelledCorrectly("собакку", "ru")) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace orvane
