/*
 * Tests for joining transcript pieces and for capitalising sentence starts. The word sets that
 * ChunkJoiner and SentenceCase consult are pinned both by size and by exact contents. Table-driven
 * cases then run ChunkJoiner::join, glue and joinCandidates, and
 * SentenceCase::capitalizeSentenceStarts, on fixed strings. The lists written here must change
 * together with the library's, because both the counts and the sets are compared.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/text/ChunkJoiner.h"
#include "core/text/SentenceCase.h"

using namespace orvane;

TEST(ChunkJoiner, WordSetsHoldTheirLists)
{
    // The sizes catch duplicates in the library's lists, which the set comparison in the next test
    // would collapse; 34 continuation words plus 48 further function words make 82.
    EXPECT_EQ(ChunkJoiner::continuationWords().size(), 34u);
    EXPECT_EQ(ChunkJoiner::functionWords().size(), 82u);
    // Every continuation word must also be a function word, so the function set is a superset of
    // the continuation set.
    for (const auto& word : ChunkJoiner::continuationWords())
        EXPECT_TRUE(ChunkJoiner::functionWords().contains(word)) << word;
    EXPECT_EQ(SentenceCase::abbreviations().size(), 40u);
}

TEST(ChunkJoiner, WordSetsHoldExactlyTheirWords)
{
    using Words = std::unordered_set<std::string>;
    const Words continuation{
        "и",
        "а",
        "но",
        "или",
        "что",
        "чтобы",
        "потому",
        "поэтому",
        "если",
        "когда",
        "как",
        "который",
        "которая",
        "которое",
        "которые",
        "которого",
        "которую",
        "где",
        "куда",
        "хотя",
        "либо",
        "то",
        "так",
        "также",
        "даже",
        "and",
        "but",
        "or",
        "that",
        "which",
        "because",
        "so",
        "if",
        "when",
    };
    // The function set is built as the continuation set plus the rest, mirroring the superset rule
    // checked in the test above.
    Words function = continuation;
    function.insert({
        "в",
        "на",
        "с",
        "по",
        "к",
        "у",
        "о",
        "об",
        "от",
        "до",
        "из",
        "за",
        "для",
        "без",
        "при",
        "про",
        "через",
        "не",
        "ни",
        "же",
        "ли",
        "бы",
        "уже",
        "ещё",
        "еще",
        "это",
        "этот",
        "эта",
        "эти",
        "он",
        "она",
        "оно",
        "они",
        "мы",
        "вы",
        "я",
        "его",
        "её",
        "ее",
        "их",
        "мне",
        "нам",
        "вам",
        "будто",
        "просто",
        "очень",
        "можно",
        "нужно",
    });
    const Words abbreviations{
        "т.д",
        "т.е",
        "т.п",
        "т.к",
        "т.н",
        "т.ч",
        "и.т.д",
        "т",
        "д",
        "е",
        "п",
        "г",
        "гг",
        "вв",
        "др",
        "пр",
        "см",
        "ср",
        "ул",
        "кв",
        "руб",
        "коп",
        "тыс",
        "млн",
        "млрд",
        "стр",
        "сек",
        "мин",
        "напр",
        "проф",
        "тел",
        "ок",
        "etc",
        "vs",
        "e.g",
        "i.e",
        "approx",
        "mr",
        "mrs",
        "dr",
    };
    // Each library container is copied into an unordered set, so its order does not matter to the
    // comparison.
    EXPECT_EQ(Words(ChunkJoiner::continuationWords().begin(), ChunkJoiner::continuationWords().end()), continuation);
    EXPECT_EQ(Words(ChunkJoiner::functionWords().begin(), ChunkJoiner::functionWords().end()), function);
    EXPECT_EQ(Words(SentenceCase::abbreviations().begin(), SentenceCase::abbreviations().end()), abbreviations);
}

TEST(ChunkJoiner, JoinsAndRepairsSeams)
{
    struct Case {
        std::vector<std::string> pieces;
        std::set<std::string> common;
        std::string expected;
    };
    // Traced: "Привет." before "Как" becomes a comma and the capital drops, because "как" is a
    // continuation word; "Домой" is not one, so its dot and capital stay. "!" and "?" stay as they
    // are. A capital on another word drops when `common` holds its lower-case form and stays
    // otherwise. A run of dots or "…" glued to the end of a piece is removed, so "Ну … ..." keeps
    // its detached "…". A piece that is only an ellipsis, or blank, disappears.
    const Case cases[] = {
        {{"Привет.", "Как дела"}, {}, "Привет, как дела"},
        {{"Привет!", "Как дела"}, {}, "Привет! Как дела"},
        {{"Привет?", "И что"}, {}, "Привет? И что"},
        {{"Я думаю", "Что это"}, {}, "Я думаю что это"},
        {{"Я пошёл.", "Домой"}, {}, "Я пошёл. Домой"},
        {{"Я пошёл", "Домой"}, {"домой"}, "Я пошёл домой"},
        {{"Я пошёл", "Домой"}, {}, "Я пошёл Домой"},
        {{"Ну…", "Ладно"}, {}, "Ну Ладно"},
        {{"Ну...", "ладно"}, {}, "Ну ладно"},
        {{"Ну…...", "Ладно"}, {}, "Ну Ладно"},
        {{"Ну … ...", "Ладно"}, {}, "Ну … Ладно"},
        {{"…", "Да"}, {}, "Да"},
        {{"  ", "", "Текст "}, {}, "Текст"},
        {{}, {}, ""},
        // A continuation word after a dot turns it into a comma, capital or not.
        {{"It works.", "and then"}, {}, "It works, and then"},
        {{"It works.", "Because"}, {}, "It works, because"},
        // Function words lose a guessed capital; other words keep theirs.
        {{"Я был", "В Москве"}, {}, "Я был в Москве"},
        {{"we met", "Alice"}, {}, "we met Alice"},
        // Pieces are trimmed of every kind of white space.
        {{"Один\n", "\tДва"}, {}, "Один Два"},
        // Letters with combining marks and emoji pass through.
        {{"Café\u0301 👍.", "И ещё"}, {}, "Café\u0301 👍, и ещё"},
        {{"Всё 👍", "👋 Да"}, {}, "Всё 👍 👋 Да"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChunkJoiner::join(c.pieces, c.common), c.expected) << ::testing::PrintToString(c.pieces);
}

TEST(ChunkJoiner, GlueKeepsLineBreaksAtTheSeam)
{
    // Unlike join, glue drops trailing spaces and tabs from the left piece but keeps a line break,
    // and still puts a space after it. An empty left piece gives no leading space, while an empty
    // right piece still leaves a space after the left.
    EXPECT_EQ(ChunkJoiner::glue("Один\n", "Два", {}), "Один\n Два");
    EXPECT_EQ(ChunkJoiner::glue("Один \t", "Два", {}), "Один Два");
    EXPECT_EQ(ChunkJoiner::glue("", "Два", {}), "Два");
    EXPECT_EQ(ChunkJoiner::glue("Конец.", "", {}), "Конец. ");
}

TEST(ChunkJoiner, CandidatesAreCapitalisedCyrillicFirstWords)
{
    // Only pieces after the first can be candidates, each reduced to its first word, lower-cased
    // and cut at a hyphen; the Latin word, the one-letter word and the all-capital word are left
    // out.
    EXPECT_EQ(ChunkJoiner::joinCandidates({"Раз", "Два", "iPhone", "Х", "ТАСС", "Москва-сити"}),
        (std::vector<std::string>{"два", "москва"}));
    EXPECT_EQ(ChunkJoiner::joinCandidates({"Раз"}), std::vector<std::string>{});
    EXPECT_EQ(ChunkJoiner::joinCandidates({}), std::vector<std::string>{});
    // Duplicates are kept, one per piece, in piece order.
    EXPECT_EQ(ChunkJoiner::joinCandidates({"a", " \nДом стоит", "дом", "Дом", "Ёлка", "Дoм"}),
        (std::vector<std::string>{"дом", "дом", "ёлка"}))
        << "leading blanks are trimmed, lower-case starts and mixed scripts are not candidates";
}

TEST(SentenceCase, CapitalisesSentenceStarts)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // A capital goes only on a letter that follows ".", "?" or "!" and one or more spaces. The
    // first letter of the text is not raised, and a line break, a quote mark, "..." or ".…" stop
    // the raise. No capital follows a listed abbreviation, matched ignoring case and with inner
    // dots, or an upper-case single letter taken as an initial: "А." shields "с", but a lower-case
    // "с." is neither, so "пушкин" is raised. "ок" is itself raised after "конец.", yet its own
    // dot ends no sentence.
    const Case cases[] = {
        {"привет. как дела? хорошо!", "привет. Как дела? Хорошо!"},
        {"см. рис. 3", "см. рис. 3"},
        {"и т.д. и т.п.", "и т.д. и т.п."},
        {"и Т.Д. и др. и пр.", "и Т.Д. и др. и пр."},
        {"А. с. пушкин", "А. с. Пушкин"},
        {"A.B. smith", "A.B. smith"},
        {"это всё... дальше", "это всё... дальше"},
        {"что?! да", "что?! Да"},
        {"что.… да", "что.… да"},
        {"да.\nнет", "да.\nнет"},
        {"да.   нет", "да.   Нет"},
        {"да. «нет»", "да. «нет»"},
        {"конец. ок. e.g. это", "конец. Ок. e.g. это"},
        {"end. ok. so", "end. Ok. So"},
        {"end. fine", "end. Fine"},
        {"конец.", "конец."},
        {"конец. ", "конец. "},
        // The upper-case form may be longer than the letter.
        {"ja. ßo", "ja. SSo"},
        // A letter with a combining mark is one character; emoji are kept.
        {"ок? е\u0301сли 👍. ёж", "ок? Е\u0301сли 👍. Ёж"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SentenceCase::capitalizeSentenceStarts(c.text), c.expected) << c.text;
}

TEST(SentenceCase, LetterRaisedEarlierCountsAsAnInitial)
{
    // After "x." the "a" is raised; its own dot then follows an upper-case
    // single letter and is taken for an initial.
    EXPECT_EQ(SentenceCase::capitalizeSentenceStarts("x. a. b"), "x. A. b");
}
