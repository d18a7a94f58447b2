/*
 * Tests the user dictionary: how one entry derives its phrase, clean forms and replacement status;
 * how adding trims, folds case and skips forms already present; the derived term, rule and
 * duplicate lists; the editing operations; and reading and writing JSON. JSON reading is lenient
 * per piece for the dictionary, falling back to the older terms and replacements layout, but
 * strict about types within an entry, group or rule. Tests build entries directly through the
 * `entry` helper so that every field is spelled out.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/common/OrvaneError.h"
#include "core/settings/UserDictionary.h"

using namespace orvane;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fixed identifiers let expected entries and JSON be written out literally; the dereference
// assumes each string parses.
const Uuid idA = *Uuid::parse("AAAAAAAA-0000-4000-8000-000000000001");
const Uuid idB = *Uuid::parse("BBBBBBBB-0000-4000-8000-000000000002");
const Uuid idC = *Uuid::parse("CCCCCCCC-0000-4000-8000-000000000003");

// Defaults match what the add methods produce: no replacement, case-insensitive, no group.
DictionaryEntry entry(Uuid id, std::vector<std::string> forms, std::optional<std::string> replacement = {},
    bool caseSensitive = false, std::optional<Uuid> group = {})
{
    return DictionaryEntry{id, std::move(forms), std::move(replacement), caseSensitive, group};
}

// Reduces a dictionary to its forms per entry, so tests can compare order and content while
// ignoring identifiers.
std::vector<std::vector<std::string>> formsOf(const UserDictionary& d)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& e : d.entries)
        out.push_back(e.forms);
    return out;
}

// Derived values of one entry

TEST(DictionaryEntry, DerivedValues)
{
    // The phrase is the first form as stored, untrimmed; with no forms it is the empty string.
    EXPECT_EQ(entry(idA, {"a", "b"}).phrase(), "a");
    EXPECT_EQ(entry(idA, {}).phrase(), "");
    // Clean forms are trimmed (the em space counts as white space), blank ones dropped, and
    // repeats kept: "Foo" appears twice.
    EXPECT_THAT(entry(idA, {" \tFoo\n", "", " ", "\u2003bar", "Foo"}).cleanForms(), ElementsAre("Foo", "bar", "Foo"));

    EXPECT_FALSE(entry(idA, {"a"}).isReplacement());
    // An empty replacement, or one of only horizontal white space including the no-break space,
    // does not make an entry a replacement.
    EXPECT_FALSE(entry(idA, {"a"}, "").isReplacement());
    EXPECT_FALSE(entry(idA, {"a"}, " \t\u00a0").isReplacement());
    // Line breaks are no horizontal white space: such a replacement counts.
    EXPECT_TRUE(entry(idA, {"a"}, "\n").isReplacement());
    EXPECT_TRUE(entry(idA, {"a"}, " x ").isReplacement());
}

TEST(DictionaryEntry, WithPhraseKeepsThePhraseUntrimmed)
{
    // withPhrase stores the phrase as the only form without trimming it.
    auto e = DictionaryEntry::withPhrase(idA, " Foo ", "bar", true, idB);
    EXPECT_EQ(e, entry(idA, {" Foo "}, "bar", true, idB));
}

// add(forms:replacement:groupID:)

TEST(UserDictionaryAdd, TrimsAndDropsBlankAndRepeatedForms)
{
    UserDictionary d;
    // "foo" is dropped as a case-insensitive repeat of the trimmed "Foo", and "" as blank.
    d.add({"  Foo ", "foo", "", "Bar"});
    ASSERT_EQ(d.entries.size(), 1u);
    EXPECT_THAT(d.entries[0].forms, ElementsAre("Foo", "Bar"));
    EXPECT_EQ(d.entries[0].replacement, std::nullopt);
    EXPECT_FALSE(d.entries[0].caseSensitive);
    EXPECT_EQ(d.entries[0].groupID, std::nullopt);
}

// The check against existing forms spans every entry whatever its group, and when every given form
// is already present the call adds nothing, so its replacement is discarded.
TEST(UserDictionaryAdd, AFormPresentInAnyGroupIsNotAddedAgainAndItsReplacementIsLost)
{
    UserDictionary d;
    d.groups = {{idC, "Work"}};
    d.entries = {entry(idA, {" foo "}, std::nullopt, false, idC)};
    const UserDictionary before = d;

    // The existing " foo " sits in group idC while this call asks for no group; it still blocks
    // "FOO".
    d.add({"FOO"}, "replacement", std::nullopt);
    EXPECT_EQ(d, before);
    d.addTerm("Foo");
    EXPECT_EQ(d, before);

    // Only the new form of several is kept.
    d.add({"FOO", "Baz"}, "x", idB);
    ASSERT_EQ(d.entries.size(), 2u);
    EXPECT_THAT(d.entries[1].forms, ElementsAre("Baz"));
    EXPECT_EQ(d.entries[1].replacement, "x");
    // add does not check that the group identifier names an existing group.
    EXPECT_EQ(d.entries[1].groupID, idB); // kept even though no group has it
}

TEST(UserDictionaryAdd, RepeatsWithinOneCallCompareByCaseFolding)
{
    UserDictionary d;
    // Case folding maps "ß" to "ss", so all three spellings are one form and the first spelling
    // given is the one kept.
    d.add({"Straße", "STRASSE", "strasse"});
    ASSERT_EQ(d.entries.size(), 1u);
    EXPECT_THAT(d.entries[0].forms, ElementsAre("Straße"));
}

TEST(UserDictionaryAdd, ReplacementIsTrimmedAndBlankBecomesAbsent)
{
    // Trimming at add time also removes line breaks at the ends, so "\n\r\n" becomes absent here
    // even though isReplacement would count it; breaks inside the text stay.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {" Main Street ", "Main Street"},
        {"   ", std::nullopt},
        {"\n\r\n", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"\tline\nbreak\n", "line\nbreak"},
    };
    for (const auto& [given, stored] : cases) {
        UserDictionary d;
        d.add({"form"}, given);
        ASSERT_EQ(d.entries.size(), 1u);
        EXPECT_EQ(d.entries[0].replacement, stored) << given.value_or("<absent>");
    }
}

TEST(UserDictionaryAdd, EveryWayOfAddingMakesCaseInsensitiveEntriesWithFreshIdentifiers)
{
    UserDictionary d;
    d.add({"one"}, "1");
    d.addTerm("two");
    d.addPhrase("three", "3");
    ASSERT_EQ(d.entries.size(), 3u);
    for (const auto& e : d.entries)
        EXPECT_FALSE(e.caseSensitive);
    EXPECT_EQ(d.entries[1].replacement, std::nullopt);
    EXPECT_EQ(d.entries[2].replacement, "3");
    EXPECT_NE(d.entries[0].id, d.entries[1].id);
    EXPECT_NE(d.entries[1].id, d.entries[2].id);

    // When every form is blank no entry is made and the replacement is dropped.
    d.add({"", " ", "\n"}, "lost");
    EXPECT_EQ(d.entries.size(), 3u);
}

// Derived lists

TEST(UserDictionaryTerms, MainFormsComeFirstThenTheOtherForms)
{
    UserDictionary d;
    d.entries = {entry(idA, {"alpha", "beta"}), entry(idB, {"gamma"})};
    // The first form of every entry comes first in entry order, then the remaining forms: alpha,
    // gamma, then beta.
    EXPECT_THAT(d.terms(), ElementsAre("alpha", "gamma", "beta"));
}

TEST(UserDictionaryTerms, ReplacementEntriesGiveTheirShortReplacementNeverTheirForms)
{
    UserDictionary d;
    d.entries = {
        entry(Uuid::random(), {"nyc"}, " New York City "), entry(Uuid::random(), {"four"}, "one two three four"),
        entry(Uuid::random(), {"mail"}, "me@example.org"), entry(Uuid::random(), {"site"}, "https://example.org"),
        entry(Uuid::random(), {"spaced"}, "a   b    c"), // three words despite the extra spaces
        entry(Uuid::random(), {"blank"}, "  "),          // not a replacement: its form is a term
    };
    // The trimmed replacement is offered only when short: three words stay, four words are left
    // out, and so are the address and the link. The inner spacing of "a   b    c" is kept. The
    // blank replacement leaves that entry a plain one, so its form is offered instead.
    EXPECT_THAT(d.terms(), ElementsAre("New York City", "a   b    c", "blank"));
}

TEST(UserDictionaryTerms, CaseInsensitiveRepeatsKeepTheFirstOccurrence)
{
    UserDictionary d;
    d.entries = {entry(idA, {"Quokka", "Wombat"}), entry(idB, {"quokka"}), entry(idC, {"WOMBAT", "", "  "})};
    // Main forms are taken first: Quokka, then quokka as a repeat, then WOMBAT. The second pass
    // over the other forms finds Wombat already there and drops the blank ones, so WOMBAT wins
    // over the earlier-listed Wombat.
    EXPECT_THAT(d.terms(), ElementsAre("Quokka", "WOMBAT"));
    d.entries.push_back(entry(Uuid::random(), {" ", "\n"}));
    EXPECT_THAT(d.terms(), ElementsAre("Quokka", "WOMBAT"));
}

TEST(UserDictionaryReplacements, OneRulePerCleanFormWithTheEntryIdentifierAndUntrimmedText)
{
    UserDictionary d;
    d.entries = {
        entry(idA, {"a", " ", "b"}, " X", true),
        entry(idB, {"plain"}),
        entry(idC, {"  "}, "Y"),
    };
    // Rules come only from replacement entries, one per clean form, so " " gives none and idC,
    // with no clean form, gives none. The replacement text " X" is kept untrimmed and case
    // sensitivity is copied from the entry.
    EXPECT_THAT(d.replacements(), ElementsAre(Replacement{idA, "a", " X", true}, Replacement{idA, "b", " X", true}));
}

TEST(UserDictionaryDuplicates, ReportsLowerCasedFormsSeenTwiceAnywhere)
{
    UserDictionary d;
    d.entries = {entry(idA, {"Foo", "foo "})};
    // Forms are trimmed and lower-cased before counting, and repeats inside a single entry count
    // too.
    EXPECT_THAT(d.duplicateForms(), ElementsAre("foo"));

    d.entries = {entry(idA, {"Foo", "Bar"}), entry(idB, {"BAR", "baz"})};
    EXPECT_THAT(d.duplicateForms(), ElementsAre("bar"));

    d.entries = {entry(idA, {"one"}), entry(idB, {"two"})};
    EXPECT_THAT(d.duplicateForms(), IsEmpty());
}

// Editing operations

TEST(UserDictionarySplitForms, SplitsAtCommasSemicolonsAndLineFeeds)
{
    // Items are trimmed and empty ones dropped; repeats and their case are kept, unlike in add.
    EXPECT_THAT(UserDictionary::splitForms("a, b;c\n\n d"), ElementsAre("a", "b", "c", "d"));
    EXPECT_THAT(UserDictionary::splitForms(" , ; "), IsEmpty());
    EXPECT_THAT(UserDictionary::splitForms(""), IsEmpty());
    EXPECT_THAT(UserDictionary::splitForms("x,X,x"), ElementsAre("x", "X", "x"));
}

TEST(UserDictionaryMoveForm, MovesTheFirstMatchingFormWithItsStoredCase)
{
    UserDictionary d;
    d.entries = {entry(idA, {"One", "Two"}), entry(idB, {"three"})};
    // The form is found case-insensitively in the source and appended to the end of the target in
    // the case it was stored with.
    d.moveForm("two", idA, idB);
    EXPECT_THAT(formsOf(d), ElementsAre(ElementsAre("One"), ElementsAre("three", "Two")));
}

TEST(UserDictionaryMoveForm, ASourceLeftWithoutFormsIsRemovedWhateverItsReplacement)
{
    UserDictionary d;
    // After "only" leaves, the source keeps just " ", which is not a clean form, so the whole
    // entry goes, its replacement and group with it. The target keeps its own replacement.
    d.entries = {entry(idA, {"only", " "}, "R", false, idC), entry(idB, {"target"}, "T")};
    d.moveForm("ONLY", idA, idB);
    ASSERT_EQ(d.entries.size(), 1u);
    EXPECT_EQ(d.entries[0], entry(idB, {"target", "only"}, "T"));
}

TEST(UserDictionaryMoveForm, AFormTheTargetHasLeavesTheDictionary)
{
    UserDictionary d;
    // The target already holds "foo", so "Foo" is removed from the source and not appended, and
    // the target stays as it was.
    d.entries = {entry(idA, {"Foo", "Bar"}), entry(idB, {"foo"})};
    d.moveForm("Foo", idA, idB);
    EXPECT_THAT(formsOf(d), ElementsAre(ElementsAre("Bar"), ElementsAre("foo")));
}

TEST(UserDictionaryMoveForm, ArgumentsThatDoNotApplyChangeNothing)
{
    UserDictionary d;
    d.entries = {entry(idA, {"a"}), entry(idB, {"b"})};
    const UserDictionary before = d;
    // Each call fails one condition: source and target are the same, the source is unknown, the
    // target is unknown, or the form is missing.
    d.moveForm("a", idA, idA);
    d.moveForm("a", idC, idB);
    d.moveForm("a", idA, idC);
    d.moveForm("missing", idA, idB);
    EXPECT_EQ(d, before);
}

TEST(UserDictionaryRemoveGroup, KeepsTheEntriesUngroupedInTheirPlaces)
{
    UserDictionary d;
    d.groups = {{idA, "Work"}, {idB, "Home"}};
    d.entries = {entry(idC, {"x"}, std::nullopt, false, idA), entry(Uuid::random(), {"y"}, std::nullopt, false, idB),
        entry(Uuid::random(), {"z"}, std::nullopt, false, idA)};
    // The group's entries lose their group identifier but keep their positions; entries of other
    // groups are untouched.
    d.removeGroup(idA);
    ASSERT_EQ(d.groups.size(), 1u);
    EXPECT_EQ(d.groups[0].name, "Home");
    ASSERT_EQ(d.entries.size(), 3u);
    EXPECT_EQ(d.entries[0].forms[0], "x");
    EXPECT_EQ(d.entries[0].groupID, std::nullopt);
    EXPECT_EQ(d.entries[1].groupID, idB);
    EXPECT_EQ(d.entries[2].groupID, std::nullopt);
}

// Stored JSON

TEST(DictionaryJson, EntryKeysMayBeMissingButNotMistyped)
{
    // A missing id is replaced by a fresh non-nil identifier, and the other missing keys take the
    // same defaults as the entry helper.
    auto onlyForms = DictionaryEntry::fromJson(json::parse(R"({"forms":["x"]})"));
    EXPECT_THAT(onlyForms.forms, ElementsAre("x"));
    EXPECT_FALSE(onlyForms.id.isNil());
    EXPECT_EQ(onlyForms.replacement, std::nullopt);
    EXPECT_FALSE(onlyForms.caseSensitive);
    EXPECT_EQ(onlyForms.groupID, std::nullopt);

    // "phrase" is only used when "forms" is absent; when both are given, "forms" wins.
    EXPECT_THAT(DictionaryEntry::fromJson(json::parse(R"({"phrase":"p"})")).forms, ElementsAre("p"));
    EXPECT_THAT(DictionaryEntry::fromJson(json::parse(R"({"forms":["f"],"phrase":"p"})")).forms, ElementsAre("f"));
    auto empty = DictionaryEntry::fromJson(json::parse("{}"));
    // With neither key, forms holds one empty string, which cleanForms then drops. Null values are
    // read as if the keys were missing.
    EXPECT_THAT(empty.forms, ElementsAre(""));
    EXPECT_THAT(empty.cleanForms(), IsEmpty());
    auto nulls = DictionaryEntry::fromJson(json::parse(
        R"({"id":null,"forms":null,"phrase":null,"replacement":null,"caseSensitive":null,"groupID":null})"));
    EXPECT_THAT(nulls.forms, ElementsAre(""));

    auto full = DictionaryEntry::fromJson(json::parse(
        R"({"id":"aaaaaaaa-0000-4000-8000-000000000001","forms":["a","b"],"replacement":"r","caseSensitive":true,
            "groupID":"bbbbbbbb-0000-4000-8000-000000000002","unknown":1})"));
    // Identifiers are read regardless of letter case, and unknown keys are ignored.
    EXPECT_EQ(full, entry(idA, {"a", "b"}, "r", true, idB));

    // A key that is present with the wrong type throws, and so does any top-level value that is
    // not an object.
    for (const char* bad :
        {R"({"id":"not-a-uuid"})", R"({"id":5})", R"({"forms":"x"})", R"({"forms":[1]})", R"({"phrase":3})",
            R"({"replacement":false})", R"({"caseSensitive":"yes"})", R"({"groupID":"x"})", R"([])", R"("entry")"})
        EXPECT_THROW(DictionaryEntry::fromJson(json::parse(bad)), OrvaneError) << bad;
}

TEST(DictionaryJson, EntryWritesPhraseBesideFormsAndLeavesOutAbsentValues)
{
    auto written = entry(idA, {"a", "b"}).toJson();
    // Identifiers are written in upper case, the phrase is written beside the forms, and
    // replacement and groupID are left out when absent.
    EXPECT_EQ(written, json::parse(R"({"id":"AAAAAAAA-0000-4000-8000-000000000001","forms":["a","b"],"phrase":"a",
        "caseSensitive":false})"));
    EXPECT_EQ(entry(idA, {}).toJson()["phrase"], "");
    auto withAll = entry(idA, {"a"}, "", true, idB).toJson();
    // An empty replacement is present rather than absent, so it is written.
    EXPECT_EQ(withAll["replacement"], "");
    EXPECT_EQ(withAll["groupID"], "BBBBBBBB-0000-4000-8000-000000000002");
}

TEST(DictionaryJson, GroupsAndRulesRequireEveryKey)
{
    // Unlike entries, groups and rules have no defaults: each missing key throws.
    EXPECT_EQ(DictionaryGroup::fromJson(DictionaryGroup{idA, "Work"}.toJson()), (DictionaryGroup{idA, "Work"}));
    EXPECT_THROW(
        DictionaryGroup::fromJson(json::parse(R"({"id":"AAAAAAAA-0000-4000-8000-000000000001"})")), OrvaneError);
    const Replacement rule{idB, "from", "to", true};
    EXPECT_EQ(Replacement::fromJson(rule.toJson()), rule);
    for (const char* key : {"id", "from", "to", "caseSensitive"}) {
        auto broken = rule.toJson();
        broken.erase(key);
        EXPECT_THROW(Replacement::fromJson(broken), OrvaneError) << key;
    }
}

TEST(DictionaryJson, WritingThenReadingGivesTheDictionaryBack)
{
    UserDictionary d;
    d.groups = {{idC, "Работа"}};
    // An entry without forms, and one naming a group the dictionary lacks, both survive the round
    // trip unchanged, as do non-ASCII names.
    d.entries = {entry(idA, {"a", " b "}, " r ", true, idC), entry(idB, {}),
        entry(Uuid::random(), {"ё"}, std::nullopt, false, idA)};
    auto written = d.toJson();
    EXPECT_EQ(UserDictionary::fromJson(written), d);
    // Also passes through text, so the result does not depend on the in-memory JSON value alone.
    EXPECT_EQ(UserDictionary::fromJson(json::parse(json::dump(written))), d);
    EXPECT_FALSE(written.contains("terms"));
    EXPECT_FALSE(written.contains("replacements"));
    EXPECT_EQ(UserDictionary().toJson(), json::parse(R"({"entries":[],"groups":[]})"));
}

TEST(DictionaryJson, TheOlderLayoutBecomesEntries)
{
    // Each older term becomes an entry with a fresh identifier; each older rule becomes an entry
    // with the rule's identifier, its "from" as the only form and its "to" as the replacement.
    auto d = UserDictionary::fromJson(json::parse(R"({"terms":["Term"],
        "replacements":[{"id":"BBBBBBBB-0000-4000-8000-000000000002","from":"f","to":"t","caseSensitive":true}]})"));
    ASSERT_EQ(d.entries.size(), 2u);
    EXPECT_THAT(d.entries[0].forms, ElementsAre("Term"));
    EXPECT_FALSE(d.entries[0].id.isNil());
    EXPECT_EQ(d.entries[0].replacement, std::nullopt);
    EXPECT_EQ(d.entries[1], entry(idB, {"f"}, "t", true));
    EXPECT_THAT(d.groups, IsEmpty());
    EXPECT_EQ(d.toJson().size(), 2u); // "entries" and "groups" only
}

TEST(DictionaryJson, ReadingFallsBackPieceByPiece)
{
    struct Case {
        const char* stored;
        std::vector<std::vector<std::string>> forms;
        std::size_t groups;
    };
    // Groups are all or nothing: one bad group drops every group but keeps the entries. When
    // "entries" is not a usable array, or one of its entries is invalid, reading falls back to
    // "terms" and "replacements", and a bad "replacements" value is skipped while the terms are
    // kept. Unreadable older values give an empty dictionary rather than an error.
    const std::vector<Case> cases = {
        {R"({"entries":[],"groups":5})", {}, 0},
        {R"({"entries":[{"forms":["a"]}],"groups":[{"id":"x","name":"bad"}]})", {{"a"}}, 0},
        {R"({"entries":[],"groups":[{"id":"CCCCCCCC-0000-4000-8000-000000000003","name":"G"}]})", {}, 1},
        {R"({"entries":5,"terms":["t"]})", {{"t"}}, 0},
        {R"({"entries":[{"forms":7}],"terms":["t"],"replacements":"bad"})", {{"t"}}, 0},
        {R"({"entries":null,"terms":["t"]})", {{"t"}}, 0},
        {R"({"terms":[1],"replacements":[{"from":"x"}]})", {}, 0},
        {R"({})", {}, 0},
    };
    for (const auto& c : cases) {
        auto d = UserDictionary::fromJson(json::parse(c.stored));
        EXPECT_EQ(formsOf(d), c.forms) << c.stored;
        EXPECT_EQ(d.groups.size(), c.groups) << c.stored;
    }
    // Only a top-level value that is not an object makes reading throw.
    EXPECT_THROW(UserDictionary::fromJson(json::parse("[]")), OrvaneError);
    EXPECT_THROW(UserDictionary::fromJson(json::parse("\"x\"")), OrvaneError);
}

} // namespace
