/*
 * Tests how ChunkAssembly::transcript joins recognised chunks. The text is trimmed and
 * sentence-cased, and a capitalised word that opens a later chunk mid-sentence is lowered only
 * when the Russian spell checker accepts its lowercase form. The fixture's FakeSpellChecker knows
 * three Russian words and records what it was asked, so the tests check both the text and which
 * words were looked up. The last test runs the same rule against hunspell's installed Russian
 * dictionary.
 */
#include "engines/common/ChunkAssembly.h"

#include "platform/fake/FakeSpellChecker.h"
#include "platform/hunspell/HunspellSpellChecker.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using SteadyClock = std::chrono::steady_clock;

class ChunkAssemblyTest : public ::testing::Test {
protected:
    // These three lowercase forms are the only Russian words the fake accepts.
    ChunkAssemblyTest() { spelling.addLanguage("ru", {"собаку", "дом", "кошка"}); }

    // noChecker passes no spell checker at all. Otherwise the given checker is used, or the
    // fixture's when none is given.
    Transcript assemble(const std::vector<std::string>& chunks, std::vector<std::string> terms = {},
        SpellChecker* checker = nullptr, bool noChecker = false)
    {
        TranscriptionOptions options;
        options.terms = std::move(terms);
        return ChunkAssembly::transcript(chunks, "local.whisper.small", options, "ru", SteadyClock::now(), std::nullopt,
            noChecker ? nullptr : (checker ? checker : &spelling));
    }

    FakeSpellChecker spelling;
};

TEST_F(ChunkAssemblyTest, SingleChunkIsTrimmedAndSentenceCasedWithoutSpellChecks)
{
    // A single chunk has no seam, so the checker is never asked.
    const auto t = assemble({"  привет. как дела  "});
    EXPECT_EQ(t.text, "привет. Как дела");
    EXPECT_TRUE(spelling.checked().empty());
}

TEST_F(ChunkAssemblyTest, NoOrBlankChunksGiveEmptyTextWithEveryFieldFilled)
{
    // Both no chunks and chunks of only whitespace give empty text.
    for (const auto& chunks : std::vector<std::vector<std::string>>{{}, {"", "  ", "\n"}}) {
        TranscriptionOptions options;
        // Started 1500 ms ago, so processingTime must be at least 1.5 seconds.
        const auto started = SteadyClock::now() - std::chrono::milliseconds(1500);
        const auto t = ChunkAssembly::transcript(chunks, "cloud.groq", options, "en", started, "заметка", &spelling);
        EXPECT_EQ(t.text, "");
        EXPECT_EQ(t.engineID, "cloud.groq");
        EXPECT_EQ(t.detectedLanguage, "en");
        EXPECT_EQ(t.note, "заметка");
        EXPECT_GE(t.processingTime, 1.5);
    }
}

TEST_F(ChunkAssemblyTest, OrdinaryWordAtASeamInsideASentenceIsLowered)
{
    const auto t = assemble({"Я вижу", "Собаку в парке"});
    EXPECT_EQ(t.text, "Я вижу собаку в парке");
    // Only the word at the seam is looked up, in lower case.
    EXPECT_EQ(spelling.checked(), std::vector<std::string>{"собаку"});
}

TEST_F(ChunkAssemblyTest, DictionaryTermKeepsItsCapitalInAnyLetterCase)
{
    // A term matches the seam word whatever its letter case, and a matching term skips the lookup
    // altogether.
    for (const auto& term : {"собаку", "СОБАКУ", "Собаку"}) {
        FakeSpellChecker fresh;
        fresh.addLanguage("ru", {"собаку"});
        const auto t = assemble({"Я вижу", "Собаку в парке"}, {term}, &fresh);
        EXPECT_EQ(t.text, "Я вижу Собаку в парке") << term;
        EXPECT_TRUE(fresh.checked().empty()) << term;
    }
}

TEST_F(ChunkAssemblyTest, WordsThatAreNoCandidatesAreNeverChecked)
{
    // Latin word, an abbreviation in capitals, a one-letter word.
    for (const auto& second : {"Hello there", "МГУ открыт", "Я тоже"}) {
        FakeSpellChecker fresh;
        // Even with "мгу" and "я" accepted, none of these openings is looked up.
        fresh.addLanguage("ru", {"мгу", "я"});
        assemble({"Вот и", second}, {}, &fresh);
        EXPECT_TRUE(fresh.checked().empty()) << second;
    }
}

TEST_F(ChunkAssemblyTest, AcceptedWordAfterASentenceEndKeepsItsCapital)
{
    // A full stop or a question mark ends the sentence, so even a word the checker accepts keeps
    // its capital.
    EXPECT_EQ(assemble({"Я вижу.", "Собаку в парке"}).text, "Я вижу. Собаку в парке");
    EXPECT_EQ(assemble({"Ты видишь?", "Дом стоит"}).text, "Ты видишь? Дом стоит");
}

TEST_F(ChunkAssemblyTest, WordTheDictionaryRejectsKeepsItsCapital)
{
    // The fake does not know this word, so it stays as it is.
    EXPECT_EQ(assemble({"Я вижу", "Москву вдали"}).text, "Я вижу Москву вдали");
}

TEST_F(ChunkAssemblyTest, WithoutRussianNoWordIsLoweredByThisRoute)
{
    FakeSpellChecker english;
    english.addLanguage("en", {"собаку"});
    EXPECT_EQ(assemble({"Я вижу", "Собаку в парке"}, {}, &english).text, "Я вижу Собаку в парке");
    // A checker without Russian is never asked, and with no checker at all the word also keeps its
    // capital.
    EXPECT_TRUE(english.checked().empty());
    EXPECT_EQ(assemble({"Я вижу", "Собаку в парке"}, {}, nullptr, true).text, "Я вижу Собаку в парке");
}

TEST_F(ChunkAssemblyTest, OneCheckPerSeamAtMost)
{
    // Three seams give three lookups, in order.
    assemble({"Я вижу", "Собаку и", "Дом и", "Кошка"});
    EXPECT_EQ(spelling.checked(), (std::vector<std::string>{"собаку", "дом", "кошка"}));
}


// The seams as the application decides them, with hunspell and Debian's
// Russian dictionary: an ordinary word loses its capital inside a sentence,
// while a proper name, a dictionary term and a word after a full stop keep
// theirs.
TEST(ChunkAssemblyWithTheSystemDictionary, SeamsAreDecidedByTheRussianDictionary)
{
    HunspellSpellChecker checker;
    // Stops the test early when the Russian dictionary is missing, instead of failing every case.
    ASSERT_TRUE(checker.isSpelledCorrectly("собаку", "ru")) << "hunspell-ru is installed by scripts/deps";
    struct Case {
        std::vector<std::string> chunks;
        std::vector<std::string> terms;
        std::string text;
    };
    const std::vector<Case> cases{
        {{"Вчера вечером я увидел большую", "Собаку, которая бежала за мячом."}, {},
            "Вчера вечером я увидел большую собаку, которая бежала за мячом."},
        {{"Мы долго гуляли по", "Парку и говорили о погоде."}, {},
            "Мы долго гуляли по парку и говорили о погоде."},
        // Proper names the dictionary knows only with their capital.
        {{"Завтра мы поедем в", "Москву на поезде."}, {}, "Завтра мы поедем в Москву на поезде."},
        {{"Об этом мне рассказал", "Пушкин в своём письме."}, {}, "Об этом мне рассказал Пушкин в своём письме."},
        // A term of the user's dictionary, whatever its letter case there.
        {{"Вчера вечером я увидел большую", "Собаку, которая бежала за мячом."}, {"СОБАКУ"},
            "Вчера вечером я увидел большую Собаку, которая бежала за мячом."},
        // A word the dictionary does not know at all.
        {{"На встрече выступил", "Квиртелон из соседнего отдела."}, {},
            "На встрече выступил Квиртелон из соседнего отдела."},
        // A new sentence keeps its capital.
        {{"Я увидел собаку.", "Собака бежала за мячом."}, {}, "Я увидел собаку. Собака бежала за мячом."},
    };
    for (const Case& c : cases) {
        // Labels a failing case by its last chunk.
        SCOPED_TRACE(c.chunks.back());
        TranscriptionOptions options;
        options.terms = c.terms;
        // The language passed is "ru", so the Russian dictionary decides the seams.
        const auto t = ChunkAssembly::transcript(
            c.chunks, "cloud.openai", options, "ru", std::chrono::steady_clock::now(), std::nullopt, &checker);
        EXPECT_EQ(t.text, c.text);
    }
}

} // namespace
} // namespace orvane
