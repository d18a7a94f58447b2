/*
 * Tests the pure helpers behind the dictionary's new-entry field: splitting a typed draft at
 * separators, trimming, sizing the draft field, and refusing forms or group names that the
 * dictionary's text file could not carry. The refusal tests check each rule against a real round
 * trip through exportText and importText, so the rule and the file format have to change together.
 */
#include "app/settings/dictionary/DictionaryInput.h"

#include <gtest/gtest.h>

#include "core/settings/UserDictionary.h"

namespace orvane::settings {
namespace {

using DictionaryInput::DraftSplit;

struct SplitCase {
    const char* text;
    DraftSplit expected;
};

class SplitDraftTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitDraftTest, Splits)
{
    EXPECT_EQ(DictionaryInput::splitDraft(GetParam().text), GetParam().expected) << GetParam().text;
}

// Commas and semicolons end a form. Pieces before the last separator come back as typed, spaces
// and empty pieces included, and whatever follows it stays the draft. Nothing is case-folded or
// merged here, so "Kafka" is completed while " kafka" remains the draft.
INSTANTIATE_TEST_SUITE_P(Drafts, SplitDraftTest,
    ::testing::Values(SplitCase{"", {{}, ""}}, SplitCase{"word", {{}, "word"}}, SplitCase{" word ", {{}, " word "}},
        SplitCase{"word,", {{"word"}, ""}}, SplitCase{";", {{""}, ""}}, SplitCase{"a, b; c", {{"a", " b"}, " c"}},
        SplitCase{",,x", {{"", ""}, "x"}}, SplitCase{"Kafka; kafka", {{"Kafka"}, " kafka"}}));

TEST(DictionaryInput, TrimsOnlySpacesAndTabs)
{
    EXPECT_EQ(DictionaryInput::trimmedSpacesAndTabs(" \tword\t "), "word");
    // A trailing newline is neither a space nor a tab, so it stays.
    EXPECT_EQ(DictionaryInput::trimmedSpacesAndTabs("word\n"), "word\n");
    EXPECT_EQ(DictionaryInput::trimmedSpacesAndTabs(" \t "), "");
}

TEST(DictionaryInput, DraftWidthIsMeasuredPlusTwelveWithinBounds)
{
    // The width is the measured width plus 12, rounded up and kept within 18 to 260: 10.1 gives
    // 23, 5.2 gives 17.2 and so 18, and 248 gives exactly 260.
    EXPECT_EQ(DictionaryInput::draftWidth(0), 18);
    EXPECT_EQ(DictionaryInput::draftWidth(5.2), 18);
    EXPECT_EQ(DictionaryInput::draftWidth(10.1), 23);
    EXPECT_EQ(DictionaryInput::draftWidth(248), 260);
    EXPECT_EQ(DictionaryInput::draftWidth(400), 260);
}

// Whether a dictionary of one entry with the form reads back from its text
// file with the same form.
bool formSurvivesTextFile(const std::string& form)
{
    UserDictionary dictionary;
    dictionary.entries.push_back(DictionaryEntry::withPhrase(Uuid::random(), form));
    const auto back = UserDictionary::importText(dictionary.exportText());
    // Surviving also means coming back as a plain entry: one form, no replacement, and no group
    // made out of it.
    return back.entries.size() == 1 && back.entries.front().forms == std::vector<std::string>{form}
    && !back.entries.front().replacement && back.groups.empty();
}

bool groupNameSurvivesTextFile(const std::string& name)
{
    UserDictionary dictionary;
    dictionary.groups.push_back(DictionaryGroup{Uuid::random(), name});
    const auto back = UserDictionary::importText(dictionary.exportText());
    return back.groups.size() == 1 && back.groups.front().name == name;
}

struct FormCase {
    std::string form;
    bool refused;
};

class FormProblemTest : public ::testing::TestWithParam<FormCase> { };

// Exactly the forms that the text file would change are refused.
TEST_P(FormProblemTest, RefusesWhatTheTextFileCannotCarry)
{
    const auto& c = GetParam();
    EXPECT_EQ(DictionaryInput::formProblem(c.form).has_value(), c.refused) << c.form;
    // Both checks run for each form, so a rule that refuses too much or too little fails here.
    EXPECT_EQ(formSurvivesTextFile(c.form), !c.refused) << c.form;
}

// Brackets, a hash, = and > pass; | and => are refused, and so are a newline, a carriage return
// and U+2028.
INSTANTIATE_TEST_SUITE_P(Forms, FormProblemTest,
    ::testing::Values(FormCase{"орвейн", false}, FormCase{"C#", false}, FormCase{"a]", false}, FormCase{"x = y", false},
        FormCase{"a > b", false}, FormCase{"a|b", true}, FormCase{"a => b", true}, FormCase{"#hashtag", false},
        FormCase{"[Work]", false}, FormCase{"two\nlines", true}, FormCase{"two\rlines", true},
        FormCase{"two\u2028lines", true}));

TEST(DictionaryInput, FormsProblemNamesTheFirstRefusedForm)
{
    EXPECT_EQ(DictionaryInput::formsProblem({"ok", "also ok"}), std::nullopt);
    // Only the first refused form, a|b, is named; x=>y is not mentioned.
    const auto problem = DictionaryInput::formsProblem({"ok", "a|b", "x=>y"});
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, "«a|b» не добавлено. Форма не может содержать «|»: в файле словаря так разделяются формы");
}

TEST(DictionaryInput, GroupNamesRefusedOnlyWhenTheyBreakTheirHeader)
{
    // Brackets and a leading hash round-trip unchanged in a group name, while the second loop
    // shows that line breaks do not.
    for (const std::string name : {"Работа", "a]b", "[x]", "]", "#tag"}) {
        EXPECT_FALSE(DictionaryInput::groupNameProblem(name)) << name;
        EXPECT_TRUE(groupNameSurvivesTextFile(name)) << name;
    }
    for (const std::string name : {"two\nlines", "two\rlines"}) {
        EXPECT_TRUE(DictionaryInput::groupNameProblem(name)) << name;
        EXPECT_FALSE(groupNameSurvivesTextFile(name)) << name;
    }
}

} // namespace
} // namespace orvane::settings
