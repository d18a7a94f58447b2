/*
 * Checks that learn turns correction triples into dictionary entries, and that knownForms reports
 * the forms already present. Together these let CorrectionLearning::corrections stop offering a
 * pair once it has been learned. Entries are compared through EntryView, which leaves out the
 * random id.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/text/CorrectionLearning.h"
#include "core/text/DictionaryLearning.h"

using namespace orvane;

namespace {

// The compared fields of an entry, without its id, which is random for each entry. The defaulted
// equality lets whole vectors of entries be compared at once.
struct EntryView {
    std::vector<std::string> forms;
    std::optional<std::string> replacement;
    std::optional<Uuid> groupID;
    bool caseSensitive = false;

    friend bool operator==(const EntryView&, const EntryView&) = default;
};

std::vector<EntryView> view(const UserDictionary& dictionary)
{
    std::vector<EntryView> out;
    for (const auto& entry : dictionary.entries)
        out.push_back({entry.forms, entry.replacement, entry.groupID, entry.caseSensitive});
    return out;
}

} // namespace

TEST(DictionaryLearning, LearnsTermsAndReplacementsInOrder)
{
    UserDictionary dictionary;
    // Each triple adds its written word as a term. When the third value is true, the heard word
    // follows as a form replaced by the written one. So three triples give five entries, and
    // "корова" brings no "карова" form.
    learn(dictionary, {{"малако", "молоко", true}, {"карова", "корова", false}, {"дедлайн", "deadline", true}});
    EXPECT_EQ(view(dictionary),
        (std::vector<EntryView>{
            {{"молоко"}, std::nullopt, std::nullopt},
            {{"малако"}, "молоко", std::nullopt},
            {{"корова"}, std::nullopt, std::nullopt},
            {{"deadline"}, std::nullopt, std::nullopt},
            {{"дедлайн"}, "deadline", std::nullopt},
        }));
    for (const auto& entry : dictionary.entries)
        EXPECT_FALSE(entry.id.isNil());
}

TEST(DictionaryLearning, KnownFormsAreNotAddedAgain)
{
    UserDictionary dictionary;
    dictionary.add({"Малако"});
    // "малако" matches the existing "Малако" without regard to case, so no replacement entry is
    // made for it.
    learn(dictionary, {{"малако", "молоко", true}});
    EXPECT_EQ(view(dictionary),
        (std::vector<EntryView>{
            {{"Малако"}, std::nullopt, std::nullopt},
            {{"молоко"}, std::nullopt, std::nullopt},
        }))
        << "the heard form is already a form: only the written term is new";

    // Both words are now known, with "МОЛОКО" matching "молоко" without regard to case.
    learn(dictionary, {{"малако", "МОЛОКО", true}});
    EXPECT_EQ(dictionary.entries.size(), 2u) << "nothing new at all";

    const UserDictionary before = dictionary;
    learn(dictionary, {});
    EXPECT_EQ(dictionary, before);
}

TEST(DictionaryLearning, KnownFormsHoldFormsAndReplacements)
{
    UserDictionary dictionary;
    // Forms come out trimmed and lower-cased, and blank forms give the empty string. A replacement
    // such as " ChatGPT " is only lower-cased and keeps its spaces.
    dictionary.entries.push_back({Uuid::random(), {" Колл-Центр \n", "", "  "}, std::nullopt, false, std::nullopt});
    dictionary.entries.push_back({Uuid::random(), {"жпт", "джипити"}, " ChatGPT ", false, std::nullopt});
    dictionary.entries.push_back({Uuid::random(), {"Ёлка"}, "", true, std::nullopt});
    EXPECT_EQ(knownForms(dictionary),
        (std::unordered_set<std::string>{"колл-центр", "жпт", "джипити", " chatgpt ", "ёлка", ""}));
    EXPECT_TRUE(knownForms(UserDictionary{}).empty());
}

TEST(DictionaryLearning, KnownFormsStopLearningTheSameWordTwice)
{
    UserDictionary dictionary;
    const std::string inserted = "купи свежее малако сегодня";
    const std::string edited = "купи свежее молоко сегодня";
    auto first = CorrectionLearning::corrections(inserted, edited, knownForms(dictionary));
    ASSERT_EQ(first.size(), 1u);
    learn(dictionary, first);
    EXPECT_TRUE(CorrectionLearning::corrections(inserted, edited, knownForms(dictionary)).empty());
}
