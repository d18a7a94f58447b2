/*
 * Tests the guardrails applied to a model's rewrite. cleanOutput strips wrappings from the raw
 * answer, and check turns the original transcript, the answer and a truncation flag into a Verdict
 * that either accepts the cleaned text or names a Rejection. The tables fix the order of cleaning
 * steps, the order of rejection checks and the exact opener list, so any change to these needs
 * matching rows here.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/rewrite/Guardrails.h"

using namespace orvane;
using Guardrails::Rejection;
using Guardrails::Verdict;

namespace {

// A named cleaning row: name labels a failure, answer is the raw model output, and cleaned is what
// cleanOutput must return.
struct CleanCase {
    const char* name;
    std::string answer;
    std::string cleaned;
};

} // namespace

// White space is trimmed, and the exact lower-case transcript tags are removed wherever they
// occur. Next, a fence of three backquotes on each side is peeled, dropping its first line when
// that line is empty or a label with no space. Seven backquotes leave one, because six leave
// nothing between the fences. Finally, one layer each of straight, guillemet and curly quotes
// comes off in that order, unless a quote of the same kind sits inside. No trimming follows the
// quotes.
TEST(Guardrails, CleansWrappings)
{
    const std::vector<CleanCase> cases{
        {"trims white space and newlines", " \n\tПривет, мир.\n ", "Привет, мир."},
        {"removes the transcript tags anywhere", "<transcript>\nПривет</transcript> мир", "Привет мир"},
        {"tags are case-sensitive", "<TRANSCRIPT>Привет</TRANSCRIPT>", "<TRANSCRIPT>Привет</TRANSCRIPT>"},
        {"fence with a label line", "```text\nИсправленный текст\n```", "Исправленный текст"},
        {"fence with an empty first line", "```\nТекст\n```", "Текст"},
        {"fence whose first line has a space keeps it", "```два слова\nТекст\n```", "два слова\nТекст"},
        {"fence on one line", "```Текст```", "Текст"},
        {"six backquotes are too short for a fence", "``````", "``````"},
        {"seven backquotes are a fence around one", "```````", "`"},
        {"fence inside tags", "<transcript>```md\nТекст\n```</transcript>", "Текст"},
        {"guillemets", "«Привет, мир»", "Привет, мир"},
        {"guillemets with another inside stay", "«Он сказал «да»»", "«Он сказал «да»»"},
        {"straight quotes", "\"Hello\"", "Hello"},
        {"straight quotes holding one inside stay", "\"say \"hi\" now\"", "\"say \"hi\" now\""},
        {"two straight quotes stay", "\"\"", "\"\""},
        {"curly quotes", "“Текст”", "Текст"},
        {"one layer per kind, in order", "\"«“Текст”»\"", "Текст"},
        {"a second layer of the same kind stays", "««Текст»»", "««Текст»»"},
        {"nothing is trimmed after the quotes", "« Текст »", " Текст "},
        {"fence then quotes", "```\n«Текст»\n```", "Текст"},
        {"only tags and white space", " <transcript> \n </transcript> ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Guardrails::cleanOutput(c.answer), c.cleaned) << c.name;
}

// Truncation is judged first, so a truncated answer is rejected even when it is perfect or empty;
// emptiness of the cleaned text comes next. An accepted verdict carries the cleaned text. Openers
// are matched without regard to case in the cleaned answer, and are allowed when the original
// already contains them.
TEST(Guardrails, Verdicts)
{
    struct Case {
        const char* name;
        std::string original;
        std::string answer;
        bool truncated;
        Verdict verdict;
    };
    const std::string perfect = "Привет, как дела?";
    const std::vector<Case> cases{
        {"clean answer", "привет как дела", perfect, false, Verdict::accept(perfect)},
        {"truncated, however good", "привет как дела", perfect, true, Verdict::reject(Rejection::truncated)},
        {"truncated is judged before emptiness", "x", "", true, Verdict::reject(Rejection::truncated)},
        {"empty answer", "x", "", false, Verdict::reject(Rejection::empty)},
        {"only tags", "x", "<transcript>\n</transcript>", false, Verdict::reject(Rejection::empty)},
        {"empty quotes are text", "x", "\"\"", false, Verdict::accept("\"\"")},
        {"six backquotes are text", "x", "``````", false, Verdict::accept("``````")},
        {"cleaned answer is the one accepted", "x", "```\n«Текст»\n```", false, Verdict::accept("Текст")},
        {"assistant opener with a capital", "исправь текст", "Here's the corrected text: Привет", false,
            Verdict::reject(Rejection::answeredInsteadOfEditing)},
        {"opener the user dictated, other case", "HERE'S THE CORRECTED version please",
            "Here's the corrected version please", false, Verdict::accept("Here's the corrected version please")},
        {"Russian opener", "привет", "Вот исправленный вариант: Привет", false,
            Verdict::reject(Rejection::answeredInsteadOfEditing)},
        {"opener in capitals with a comma", "text", "AS AN AI, I cannot", false,
            Verdict::reject(Rejection::answeredInsteadOfEditing)},
        {"opener letters run together do not match", "text", "ASANAI model text", false,
            Verdict::accept("ASANAI model text")},
        {"opener inside the first 40 characters", "text", "Well well, here is the edited text", false,
            Verdict::reject(Rejection::answeredInsteadOfEditing)},
        {"opener only after the 40th character", "text", "Это очень длинное начало ответа модели, и here is the edited",
            false, Verdict::accept("Это очень длинное начало ответа модели, и here is the edited")},
        {"opener cut by the 40th character", "text", std::string(30, 'a') + " here is the edited", false,
            Verdict::accept(std::string(30, 'a') + " here is the edited")},
        {"opener after the wrappings are removed", "text", "<transcript>«Corrected text: hello»</transcript>", false,
            Verdict::reject(Rejection::answeredInsteadOfEditing)},
        {"apostrophe must be the plain one", "text", "Here’s the corrected text", false,
            Verdict::accept("Here’s the corrected text")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Guardrails::check(c.original, c.answer, c.truncated), c.verdict) << c.name;
}

// Pins the opener list exactly and in order, all lower case. For each opener, an answer starting
// with it is rejected, while the same answer is accepted when the dictated text already contains
// that opener.
TEST(Guardrails, EveryOpenerRejectsAndIsLowerCase)
{
    const std::vector<std::string> expected{
        "вот исправленный",
        "вот отредактированный",
        "вот переписанный",
        "вот обработанный",
        "вот перевод",
        "исправленный текст:",
        "отредактированный текст:",
        "как языковая модель",
        "here is the corrected",
        "here is the edited",
        "here is the rewritten",
        "here is the translation:",
        "here's the corrected",
        "here's the edited",
        "here's the rewritten",
        "here's the translation:",
        "corrected text:",
        "edited text:",
        "as an ai",
    };
    // ASSERT ends the test if the list differs, so the loop below only runs over the expected
    // openers.
    ASSERT_EQ(Guardrails::assistantOpeners(), expected);
    for (const std::string& opener : Guardrails::assistantOpeners()) {
        EXPECT_EQ(
            Guardrails::check("диктовка", opener + " x", false), Verdict::reject(Rejection::answeredInsteadOfEditing))
            << opener;
        EXPECT_TRUE(Guardrails::check("диктовка " + opener, opener + " x", false).isAccepted()) << opener;
    }
}

// Verdict exposes its payload through optionals: text only when accepted, rejection only when
// rejected. Equality compares the payloads, and caseName spells each rejection as its enumerator.
TEST(Guardrails, VerdictReadsItsPayload)
{
    EXPECT_EQ(Verdict::accept("a").text(), "a");
    EXPECT_EQ(Verdict::accept("a").rejection(), std::nullopt);
    EXPECT_EQ(Verdict::reject(Rejection::empty).text(), std::nullopt);
    EXPECT_EQ(Verdict::reject(Rejection::empty).rejection(), Rejection::empty);
    EXPECT_NE(Verdict::accept("a"), Verdict::accept("b"));
    EXPECT_NE(Verdict::reject(Rejection::empty), Verdict::reject(Rejection::truncated));
    EXPECT_EQ(Guardrails::caseName(Rejection::truncated), "truncated");
    EXPECT_EQ(Guardrails::caseName(Rejection::empty), "empty");
    EXPECT_EQ(Guardrails::caseName(Rejection::answeredInsteadOfEditing), "answeredInsteadOfEditing");
}
