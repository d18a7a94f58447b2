#include "engines/common/ChunkAssembly.h"

#include "platform/fake/FakeSpellChecker.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

class ChunkAssemblyTest : public ::testing::Test {
protected:
    ChunkAssemblyTest() { spelling.addLanguage("ru", {"собаку", "дом", "кошка"}); }

    Transcript assemble(const std::vector<std::string>& chunks, std::vector<std::string> terms = {},
        SpellChecker* checker = nullptr, bool noChecker = false)
    {
        TranscriptionOptions options;
        options.terms = std::move(terms);
        return ChunkAssembly::transcript(chunks, "local.whisper.small", options, "ru", Clock::now(), std::nullopt,
            noChecker ? nullptr : (checker ? checker : &spelling));
    }

    FakeSpellChecker spelling;
};

TEST_F(ChunkAssemblyTest, SingleChunkIsTrimmedAndSentenceCasedWithoutSpellChecks)
{
    const auto t = assemble({"  привет. как дела  "});
    EXPECT_EQ(t.text, "привет. Как дела");
    EXPECT_TRUE(spelling.checked().empty());
}

TEST_F(ChunkAssemblyTest, NoOrBlankChunksGiveEmptyTextWithEveryFieldFilled)
{
    for (const auto& chunks : std::vector<std::vector<std::string>>{{}, {"", "  ", "\n"}}) {
        TranscriptionOptions options;
        const auto started = Clock::now() - std::chrono::milliseconds(1500);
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
    EXPECT_EQ(spelling.checked(), std::vector<std::string>{"собаку"});
}

TEST_F(ChunkAssemblyTest, DictionaryTermKeepsItsCapitalInAnyLetterCase)
{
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
        fresh.addLanguage("ru", {"мгу", "я"});
        assemble({"Вот и", second}, {}, &fresh);
        EXPECT_TRUE(fresh.checked().empty()) << second;
    }
}

TEST_F(ChunkAssemblyTest, AcceptedWordAfterASentenceEndKeepsItsCapital)
{
    EXPECT_EQ(assemble({"Я вижу.", "Собаку в парке"}).text, "Я вижу. Собаку в парке");
    EXPECT_EQ(assemble({"Ты видишь?", "Дом стоит"}).text, "Ты видишь? Дом стоит");
}

TEST_F(ChunkAssemblyTest, WordTheDictionaryRejectsKeepsItsCapital)
{
    EXPECT_EQ(assemble({"Я вижу", "Москву вдали"}).text, "Я вижу Москву вдали");
}

TEST_F(ChunkAssemblyTest, WithoutRussianNoWordIsLoweredByThisRoute)
{
    FakeSpellChecker english;
    english.addLanguage("en", {"собаку"});
    EXPECT_EQ(assemble({"Я вижу", "Собаку в парке"}, {}, &english).text, "Я вижу Собаку в парке");
    EXPECT_TRUE(english.checked().empty());
    EXPECT_EQ(assemble({"Я вижу", "Собаку в парке"}, {}, nullptr, true).text, "Я вижу Собаку в парке");
}

TEST_F(ChunkAssemblyTest, OneCheckPerSeamAtMost)
{
    assemble({"Я вижу", "Собаку и", "Дом и", "Кошка"});
    EXPECT_EQ(spelling.checked(), (std::vector<std::string>{"собаку", "дом", "кошка"}));
}

} // namespace
} // namespace orvane
