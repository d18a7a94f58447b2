/*
 * Specifies the text form of a UserDictionary: exportText writes a header line, then ungrouped
 * entries, then each group under a bracketed name; importText builds a new dictionary from such
 * text; merge adds text to an existing dictionary without altering what is there. Imports create
 * new ids, so tests compare Shape values holding only group name, forms and replacement. Cases
 * cover layout, round trips, normalisation, line reading and values the format cannot write.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/settings/UserDictionary.h"

using namespace orvane;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Expected first line of every export; its exact bytes and its length of 98 are asserted.
const std::string header
    = R"(# Orvane dictionary: "form | form => replacement" (replacement optional), "[Group]" starts a group)";

// Defaults give an ungrouped, case-insensitive entry without replacement; the id is random on each
// call.
DictionaryEntry entry(std::vector<std::string> forms, std::optional<std::string> replacement = {},
    std::optional<Uuid> group = {}, bool caseSensitive = false)
{
    return DictionaryEntry{Uuid::random(), std::move(forms), std::move(replacement), caseSensitive, group};
}

// What the text form carries of an entry: its group's name, its forms and its
// replacement (identifiers are new after an import).
struct Shape {
    std::string group;
    std::vector<std::string> forms;
    std::optional<std::string> replacement;
    friend bool operator==(const Shape&, const Shape&) = default;
    // Printed form for gtest failure messages: group in brackets, forms in guillemets, replacement
    // after =>.
    friend std::ostream& operator<<(std::ostream& os, const Shape& s)
    {
        os << "[" << s.group << "]";
        for (const auto& f : s.forms)
            os << " «" << f << "»";
        if (s.replacement)
            os << " => «" << *s.replacement << "»";
        return os;
    }
};

// Each entry's group id becomes the matching group's name; an entry with no group, or with an id
// no group has, gets an empty name, the same as ungrouped.
std::vector<Shape> shapes(const UserDictionary& d)
{
    std::vector<Shape> out;
    for (const auto& e : d.entries) {
        std::string group;
        for (const auto& g : d.groups)
            if (e.groupID == g.id)
                group = g.name;
        out.push_back({group, e.forms, e.replacement});
    }
    return out;
}

std::vector<std::string> groupNames(const UserDictionary& d)
{
    std::vector<std::string> out;
    for (const auto& g : d.groups)
        out.push_back(g.name);
    return out;
}

TEST(DictionaryText, EmptyDictionaryExportsTheHeaderAlone)
{
    EXPECT_EQ(header.size(), 98u);
    EXPECT_EQ(UserDictionary().exportText(), header);
}

TEST(DictionaryText, ExportLayout)
{
    const Uuid work = Uuid::random();
    UserDictionary d;
    d.groups = {{work, "Work"}, {Uuid::random(), "Empty"}};
    d.entries = {
        entry({"d"}, std::nullopt, work), entry({" a ", "", "b"}, "c"), entry({"x"}, " untrimmed "),
        entry({"lost group"}, std::nullopt, Uuid::random()), entry({" "}, "only replacement"), entry({}),
        entry({"e"}, "  ", work), // a blank replacement is no replacement
    };
    // Forms are trimmed, blank ones dropped and the rest joined by ' | '; a replacement is written
    // as is after '=> ' unless blank; no form gives a line starting ' => ', nothing at all an
    // empty line; an unknown group id writes the entry among ungrouped ones; each group, empty or
    // not, follows after a blank line.
    EXPECT_EQ(d.exportText(),
        header
            + "\na | b => c"
              "\nx =>  untrimmed "
              "\nlost group"
              "\n => only replacement"
              "\n"
              "\n\n[Work]\nd\ne"
              "\n\n[Empty]");
}

TEST(DictionaryText, ExportThenImportGivesTheSameDictionary)
{
    const Uuid work = Uuid::random();
    const Uuid home = Uuid::random();
    UserDictionary d;
    d.groups = {{work, "Работа"}, {home, "Home"}, {Uuid::random(), "Empty"}};
    d.entries = {
        entry({"Kubernetes", "k8s"}),
        entry({"Иван Петров"}, "Ivan Petrov", home),
        entry({"pg"}, "PostgreSQL", work),
        entry({"ёлка"}),
        entry({"адрес"}, "ул. Ленина, д. 1 => кв. 2 | подъезд 3", work),
    };
    auto back = UserDictionary::importText(d.exportText());
    EXPECT_EQ(groupNames(back), (std::vector<std::string>{"Работа", "Home", "Empty"}));
    // Ungrouped entries come back first, then each group's entries in group order; only the first
    // '=>' splits a line, so a replacement holding '=>' and '|' survives.
    EXPECT_THAT(shapes(back),
        ElementsAre(Shape{"", {"Kubernetes", "k8s"}, {}}, Shape{"", {"ёлка"}, {}},
            Shape{"Работа", {"pg"}, "PostgreSQL"}, Shape{"Работа", {"адрес"}, "ул. Ленина, д. 1 => кв. 2 | подъезд 3"},
            Shape{"Home", {"Иван Петров"}, "Ivan Petrov"}));
    for (const auto& e : back.entries)
        EXPECT_FALSE(e.caseSensitive);
    // A second export and import pass changes nothing.
    EXPECT_EQ(UserDictionary::importText(back.exportText()).exportText(), back.exportText());
}

TEST(DictionaryText, ImportNormalisesWhatTheTextDoesNotKeep)
{
    UserDictionary d;
    d.groups = {{Uuid::random(), "Work"}, {Uuid::random(), "work"}, {Uuid::random(), "  "}};
    d.entries = {
        entry({"a", "A", "b"}, " padded ", d.groups[0].id, true),
        entry({"c"}, std::nullopt, d.groups[1].id),
        entry({"B"}), // repeats a form of the first entry (it is exported first, ungrouped)
        entry({"blank group"}, std::nullopt, d.groups[2].id),
    };
    auto back = UserDictionary::importText(d.exportText());
    // Group names equal apart from case merge into the first, and a blank-named group is lost with
    // its entries ungrouped; forms are deduplicated ignoring case in export order, so the
    // ungrouped B claims b and A goes as a repeat of a; replacements come back trimmed.
    EXPECT_EQ(groupNames(back), (std::vector<std::string>{"Work"}));
    EXPECT_THAT(shapes(back),
        ElementsAre(Shape{"", {"B"}, {}}, Shape{"Work", {"a"}, "padded"}, Shape{"Work", {"c"}, {}},
            Shape{"", {"blank group"}, {}}));
    // The text has no case-sensitivity mark, so the imported entry is case-insensitive.
    EXPECT_FALSE(back.entries[1].caseSensitive);
}

TEST(DictionaryText, MergingTheSameTextTwiceAddsNothing)
{
    // Forms whose lower case differs but whose case folding is the same
    // ("ß" folds to "ss", final "ς" to "σ") count as one form.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {header + "\nalpha | beta => gamma\n\n[G]\ndelta\n[H]", 2},
        {"ß | SS", 1},
        {"Straße | STRASSE => street", 1},
        {"ΣΟΦΟΣ | σοφος | σοφοσ", 1},
        {"ß\nSS\nss", 1},
    };
    for (const auto& [text, entries] : cases) {
        UserDictionary d;
        d.merge(text);
        const UserDictionary once = d;
        d.merge(text);
        // Equality includes ids, so the second merge must add no entry at all.
        EXPECT_EQ(d, once) << text;
        EXPECT_EQ(d.entries.size(), entries) << text;
    }
}

TEST(DictionaryText, MergeNeverChangesWhatIsThere)
{
    const Uuid work = Uuid::random();
    UserDictionary d;
    d.groups = {{work, "Work"}};
    d.entries = {entry({"foo"}, "old", work, true)};
    const auto original = d.entries[0];

    // FOO matches foo although that entry is case-sensitive, so the line is dropped; [work]
    // resolves to the existing Work group without renaming it; foo | bar keeps only its new form
    // bar; baz stays under that group.
    d.merge("FOO => new\n[work]\nfoo | bar\nbaz");
    EXPECT_EQ(d.entries[0], original);
    EXPECT_EQ(groupNames(d), (std::vector<std::string>{"Work"})); // not renamed
    EXPECT_THAT(
        shapes(d), ElementsAre(Shape{"Work", {"foo"}, "old"}, Shape{"Work", {"bar"}, {}}, Shape{"Work", {"baz"}, {}}));
}

TEST(DictionaryText, ReadingLines)
{
    struct Case {
        std::string text;
        std::vector<Shape> result;
        std::vector<std::string> groups;
    };
    // Only the first '=>' splits and a blank replacement is none; lines with no form or whose
    // first non-blank is '#' are dropped; a header is a trimmed line starting with '[' and ending
    // with ']', its name trimmed and inner brackets kept, and a blank name ends the group;
    // anything else, '[Work] # team' included, is a form; CR LF, CR, U+2028, U+2029, U+0085, VT
    // and FF all break lines; Unicode spaces are trimmed; repeated forms in a line collapse
    // ignoring case.
    const std::vector<Case> cases = {
        {"a => b => c", {{"", {"a"}, "b => c"}}, {}},
        {"a | b =>", {{"", {"a", "b"}, {}}}, {}},
        {"a | b =>   ", {{"", {"a", "b"}, {}}}, {}},
        {"=> x", {}, {}},
        {" | | ", {}, {}},
        {"  # note\n\t#x | y", {}, {}},
        {"[Work] # team", {{"", {"[Work] # team"}, {}}}, {}},
        {"[Work]\na\n[ ]\nb", {{"Work", {"a"}, {}}, {"", {"b"}, {}}}, {"Work"}},
        {"[]\nb", {{"", {"b"}, {}}}, {}},
        {"  [ Work ]  \na", {{"Work", {"a"}, {}}}, {"Work"}},
        {"[a]b]\nx", {{"a]b", {"x"}, {}}}, {"a]b"}},
        {"[", {{"", {"["}, {}}}, {}},
        {"a\r\nb\rc\u2028d\u2029e\u0085f\x0bg\x0ch",
            {{"", {"a"}, {}}, {"", {"b"}, {}}, {"", {"c"}, {}}, {"", {"d"}, {}}, {"", {"e"}, {}}, {"", {"f"}, {}},
                {"", {"g"}, {}}, {"", {"h"}, {}}},
            {}},
        {"x\u00a0|\u2003y\t=>\tz ", {{"", {"x", "y"}, "z"}}, {}},
        {"a | A | a", {{"", {"a"}, {}}}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        auto d = UserDictionary::importText(c.text);
        EXPECT_EQ(shapes(d), c.result) << c.text;
        EXPECT_EQ(groupNames(d), c.groups) << c.text;
    }
}

TEST(DictionaryText, CarriageReturnLineFeedReadsLikeLineFeed)
{
    const std::string lf = header + "\na | b => c\n\n[Work]\nd";
    std::string crlf;
    for (char c : lf)
        crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(shapes(UserDictionary::importText(crlf)), shapes(UserDictionary::importText(lf)));
    // The CR LF text holds two entries: a | b => c, and d.
    EXPECT_EQ(UserDictionary::importText(crlf).entries.size(), 2u);
}

// Values the format has no way to write. Each sits between two ordinary
// entries and in front of a group; nothing around it may change.
TEST(DictionaryText, ValuesTheFormatCannotCarryNeverDisturbOtherEntries)
{
    struct Case {
        const char* what;
        DictionaryEntry odd;
        std::optional<Shape> comesBack; // absent: the entry is not re-created
    };
    // Forms starting with '#' or '[' after trimming are written behind '| ' and read back; forms
    // containing '|', '=>' or a line break are dropped, and an entry left without forms is lost;
    // each line break in a replacement, CR LF as one, becomes a space, and trailing space is
    // trimmed on import.
    const std::vector<Case> cases = {
        {"leading hash", entry({"#hashtag", "tag"}), Shape{"", {"#hashtag", "tag"}, {}}},
        {"leading hash after white space", entry({" \t#x"}), Shape{"", {"#x"}, {}}},
        {"bracketed form", entry({"[x]"}), Shape{"", {"[x]"}, {}}},
        {"brackets across form and replacement", entry({"[a"}, "b]"), Shape{"", {"[a"}, "b]"}},
        {"bracket with trailing space", entry({"[a"}, "b] "), Shape{"", {"[a"}, "b]"}},
        {"bar in a form", entry({"after", "a|b"}), Shape{"", {"after"}, {}}},
        {"arrow in a form", entry({"x=>y", "z"}, "r"), Shape{"", {"z"}, "r"}},
        {"line break in a form", entry({"before\n[Work]", "ok"}), Shape{"", {"ok"}, {}}},
        {"only uncarriable forms", entry({"p|q"}, "r"), std::nullopt},
        {"line break in a replacement", entry({"sig"}, "Regards,\r\n[Work]\nafter | #x"),
            Shape{"", {"sig"}, "Regards, [Work] after | #x"}},
        {"unicode line break in a replacement", entry({"sig"}, "a\u2028b"), Shape{"", {"sig"}, "a b"}},
    };
    const Uuid work = Uuid::random();
    for (const auto& c : cases) {
        UserDictionary d;
        d.groups = {{work, "Work"}};
        d.entries = {entry({"first"}), c.odd, entry({"after", "b"}, "B"), entry({"grouped"}, std::nullopt, work)};
        auto back = UserDictionary::importText(d.exportText());

        std::vector<Shape> expected{{"", {"first"}, {}}};
        if (c.comesBack)
            expected.push_back(*c.comesBack);
        // The entry after keeps its forms unless the odd entry itself (read
        // back correctly) already had one of them.
        Shape after{"", {"after", "b"}, "B"};
        if (c.comesBack
            && std::find(c.comesBack->forms.begin(), c.comesBack->forms.end(), "after") != c.comesBack->forms.end())
            after.forms = {"b"};
        expected.push_back(after);
        expected.push_back({"Work", {"grouped"}, {}});
        // The export is printed on failure to show which line went wrong.
        EXPECT_EQ(shapes(back), expected) << c.what << "\n" << d.exportText();
        EXPECT_EQ(groupNames(back), (std::vector<std::string>{"Work"})) << c.what;
    }
}

TEST(DictionaryText, AGroupNameWithALineBreakKeepsItsEntriesTogether)
{
    const Uuid odd = Uuid::random();
    UserDictionary d;
    d.groups = {{odd, "Two\nlines"}, {Uuid::random(), "Next"}};
    d.entries
        = {entry({"ungrouped"}), entry({"inside"}, std::nullopt, odd), entry({"next"}, std::nullopt, d.groups[1].id)};
    auto back = UserDictionary::importText(d.exportText());
    // The line break in the group name comes back as a space, and the group's entries still follow
    // its header.
    EXPECT_EQ(groupNames(back), (std::vector<std::string>{"Two lines", "Next"}));
    EXPECT_THAT(shapes(back),
        ElementsAre(Shape{"", {"ungrouped"}, {}}, Shape{"Two lines", {"inside"}, {}}, Shape{"Next", {"next"}, {}}));
}

TEST(DictionaryText, ExportedEscapesStayReadableLineByLine)
{
    UserDictionary d;
    d.entries = {entry({"#tag"}), entry({"[x]"})};
    // Each escaped form gets its own line behind '| '.
    EXPECT_EQ(d.exportText(), header + "\n| #tag\n| [x]");
}

} // namespace
