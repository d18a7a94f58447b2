/*
 * Table-driven tests of the command-line helpers: finding a flag's value, splitting off what the
 * normal start-up receives, choosing a tool by precedence, parsing the run count, sizing the token
 * limit, and checking the help text. Each row pairs an argument list with its expected result and
 * prints the list when the check fails.
 */
#include <gtest/gtest.h>

#include "app/tools/ToolArguments.h"

using namespace orvane::CLITools;

namespace {

// Puts a program path in front so every case looks like a real argument vector; that path is
// scanned like any other element.
Arguments launch(std::initializer_list<std::string> rest)
{
    Arguments arguments{"/usr/bin/orvane"};
    arguments.insert(arguments.end(), rest);
    return arguments;
}

} // namespace

TEST(ToolArguments, ValueAfterTakesTheArgumentAfterTheFirstOccurrence)
{
    struct Case {
        std::string flag;
        Arguments arguments;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {"--download", launch({"--download", "local.parakeet.v3"}), "local.parakeet.v3"},
        {"--download", launch({"--download"}), std::nullopt},
        {"--download", launch({}), std::nullopt},
        {"--download", launch({"--download", "a", "--download", "b"}), "a"},
        // Only the first occurrence counts.
        {"--download", launch({"--download", "x", "--download"}), "x"},
        {"--download", launch({"--list-engines", "--download"}), std::nullopt},
        // The value is taken unchanged, also when it looks like an option or is empty.
        {"--rewrite", launch({"--rewrite", "--mode"}), "--mode"},
        {"--rewrite", launch({"--rewrite", ""}), ""},
        // Whole, case-sensitive words only.
        {"--download", launch({"--Download", "x"}), std::nullopt},
        {"--download", launch({"--download=x"}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueAfter(c.flag, c.arguments), c.expected) << testing::PrintToString(c.arguments);
    // The program path takes part in the scan like any argument.
    EXPECT_EQ(valueAfter("--download", Arguments{"--download", "x"}), "x");
}

// The rows show that tool options and their values are removed, while plain arguments, "-" and
// URLs are kept. "--report" sets the second field and "--version" the third. An unrecognized long
// option such as "--verbose" fills the fourth, while "-x" shows up nowhere in the result. A word
// taken as an option's value, as "--report" after "--mode", loses its own meaning.
TEST(ToolArguments, TheStartUpGetsWhatTheToolsLeaveAndTheReportSwitch)
{
    struct Case {
        Arguments arguments;
        StartupArguments expected;
    };
    const std::vector<Case> cases{
        {launch({}), {{}, false, false, std::nullopt}},
        {launch({"--report"}), {{}, true, false, std::nullopt}},
        {launch({"--report", "orvane://toggle"}), {{"orvane://toggle"}, true, false, std::nullopt}},
        {launch({"--no-vad", "--mode", "Письмо", "take.wav"}), {{"take.wav"}, false, false, std::nullopt}},
        {launch({"--transcribe"}), {{}, false, false, std::nullopt}},
        {launch({"--mode", "--report"}), {{}, false, false, std::nullopt}}, // the value of "--mode"
        {launch({"file.wav", "--live"}), {{"file.wav"}, false, false, std::nullopt}},
        {launch({"--version"}), {{}, false, true, std::nullopt}},
        {launch({"--report", "--version", "a.wav"}), {{"a.wav"}, true, true, std::nullopt}},
        {launch({"--verbose", "a.wav", "-x"}), {{"a.wav"}, false, false, "--verbose"}},
        {launch({"-"}), {{"-"}, false, false, std::nullopt}},
        {launch({"--mode", "--unknown"}), {{}, false, false, std::nullopt}}, // a value, not an option
    };
    for (const auto& c : cases)
        EXPECT_EQ(startupArguments(c.arguments), c.expected) << testing::PrintToString(c.arguments);
}

// As the rows show, "--help"/"-h" beats "--crash", which beats "--list-engines" and
// "--transcribe". "--list-engines" beats "--download", which beats "--send-test-report". Among
// "--transcribe", "--stream" and "--rewrite", whichever comes first wins. A value-taking tool with
// no value yields the empty choice. The third field follows "--report", and the fourth is set only
// for the list-engines, send-test-report and stream rows.
TEST(ToolArguments, DispatchPrecedence)
{
    struct Case {
        Arguments arguments;
        ToolChoice expected;
    };
    const std::vector<Case> cases{
        {launch({}), {}},
        {launch({"--download", "id", "--list-engines"}), {Tool::listEngines, "", false, true}},
        {launch({"--crash", "--report"}), {Tool::crash, "", false, false}},
        {launch({"--list-engines", "--crash", "--transcribe", "f.wav"}), {Tool::crash, "", false, false}},
        // "--report" alone: no tool, reporting on for the start-up that follows.
        {launch({"--report"}), {Tool::none, "", true, false}},
        {launch({"--report", "--transcribe"}), {Tool::none, "", true, false}},
        {launch({"--transcribe", "f.wav", "--stream"}), {Tool::transcribe, "f.wav", false, false}},
        {launch({"--rewrite", "--mode"}), {Tool::rewrite, "--mode", false, false}},
        {launch({"--no-vad"}), {}},
        {launch({"--mode", "Письмо"}), {}},
        {launch({"--transcribe"}), {}},
        {launch({"--download"}), {}},
        {launch({"--send-test-report", "--list-engines"}), {Tool::listEngines, "", false, true}},
        {launch({"--send-test-report", "--download", "id"}), {Tool::download, "id", false, false}},
        {launch({"--send-test-report", "--report"}), {Tool::sendTestReport, "", true, true}},
        {launch({"--stream", "a.wav", "--rewrite", "text"}), {Tool::stream, "a.wav", false, true}},
        {launch({"--rewrite", "text", "--transcribe", "a.wav"}), {Tool::rewrite, "text", false, false}},
        {launch({"--report", "--transcribe", "a.wav", "--as-dictation"}), {Tool::transcribe, "a.wav", true, false}},
        {launch({"--download", "--list-engines"}), {Tool::listEngines, "", false, true}},
        {launch({"--help"}), {Tool::help, "", false, false}},
        {launch({"-h", "--crash"}), {Tool::help, "", false, false}},
        // "--help" in the place of a value is that value.
        {launch({"--rewrite", "--help"}), {Tool::rewrite, "--help", false, false}},
        {launch({"--mode", "--help"}), {}},
        {launch({"--unknown"}), {}},
    };
    for (const auto& c : cases) {
        const ToolChoice got = choose(c.arguments);
        EXPECT_EQ(got, c.expected) << testing::PrintToString(c.arguments) << " gave tool " << static_cast<int>(got.tool)
                                   << " value " << got.value;
    }
}

// From the rows: a missing, empty or non-integer value (spaces, decimals, exponents, a lone "-")
// gives 1 run with no note. A whole number with an optional sign and leading zeros is taken as is,
// so "-0" is 0. Below 0 the count clamps to 0 and above 100 it clamps to 100, even when the digits
// overflow, and each clamp adds a note.
TEST(ToolArguments, RunCountIsAWholeNumberInASaneRange)
{
    struct Case {
        std::optional<std::string> value;
        int runs;
        bool noted;
    };
    const std::vector<Case> cases{
        {std::nullopt, 1, false},
        {"", 1, false},
        {"0", 0, false},
        {"3", 3, false},
        {"+3", 3, false},
        {"007", 7, false},
        {"-0", 0, false},
        {"100", 100, false},
        {"2.5", 1, false},
        {" 2", 1, false},
        {"2 ", 1, false},
        {"two", 1, false},
        {"-", 1, false},
        {"1e3", 1, false},
        {"-1", 0, true},
        {"-99999999999999999999", 0, true},
        {"101", 100, true},
        {"99999999999999999999999", 100, true},
    };
    for (const auto& c : cases) {
        const RunCount got = runCount(c.value);
        EXPECT_EQ(got.runs, c.runs) << c.value.value_or("<none>");
        EXPECT_EQ(!got.note.empty(), c.noted) << c.value.value_or("<none>");
        if (!got.note.empty()) {
            // rfind with start position 0 is a starts-with test: the note must begin with "⚠️
            // --runs " followed by the value exactly as given.
            EXPECT_EQ(got.note.rfind("⚠️ --runs " + *c.value, 0), 0u) << got.note;
        }
    }
}

// The limit is twice the character count, clamped to 256..4096: 100 characters give 200, raised to
// 256; 1000 give 2000; 3000 give 6000, cut to 4096; the empty string gives 256.
TEST(ToolArguments, TokenLimitIsTwiceTheCharactersWithinBounds)
{
    EXPECT_EQ(maxTokens(std::string(100, 'a')), 256);
    EXPECT_EQ(maxTokens(std::string(1000, 'a')), 2000);
    EXPECT_EQ(maxTokens(std::string(3000, 'a')), 4096);
    EXPECT_EQ(maxTokens(""), 256);
    // Characters, not bytes: 200 Cyrillic letters are 400 bytes.
    std::string cyrillic;
    for (int i = 0; i < 200; ++i)
        cyrillic += "ж";
    // Counting bytes would give 800 here, so 400 proves the count is of UTF-8 characters.
    EXPECT_EQ(maxTokens(cyrillic), 400);
}

TEST(ToolArguments, HelpNamesEveryOption)
{
    // The check is a substring search, so it proves each option's text occurs somewhere in the
    // help, not that it stands as a separate entry.
    const std::string help = helpText();
    for (const char* option : {"--list-engines", "--download", "--transcribe", "--engine", "--mode", "--no-terms",
             "--no-vad", "--live", "--realtime", "--progress", "--as-dictation", "--stream", "--rewrite",
             "--instruction-file", "--runs", "--send-test-report", "--report", "--crash", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}
