/*
 * Tests DictionaryPageEditor, which the dictionary page uses to read its filter and counts and to
 * add, rename, remove, export and import through the settings store and the UI state. Each test
 * starts from the fixture's empty dictionary and builds groups and entries with the write count
 * zeroed. It then calls one editor operation and checks the stored dictionary, the UI fields and
 * the number of writes reported. Export goes to real files in a temporary folder.
 */
#include "app/settings/dictionary/DictionaryPageEditor.h"

#include <fstream>
#include <sys/stat.h>

#include "app/tests/settings/dictionary/DictionaryFixture.h"
#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"

namespace orvane::settings::test {
namespace {

using ui::DictionaryFilter;
using Forms = std::vector<std::string>;

class PageEditorTest : public DictionaryFixture {
protected:
    DictionaryPageEditor page{store, ui};
};

TEST_F(PageEditorTest, AFilterOfAGoneGroupReadsAsAllAndStaysStored)
{
    const auto group = addGroup("Работа");
    // After its group is removed the filter stays stored in the UI state, but the editor reads it
    // as all.
    ui.dictionaryFilter.set(DictionaryFilter::group(group));
    EXPECT_EQ(page.filter(), DictionaryFilter::group(group));
    store.update([](AppSettings& s) { s.text.dictionary.groups.clear(); });
    EXPECT_EQ(page.filter(), DictionaryFilter::all());
    EXPECT_EQ(ui.dictionaryFilter(), DictionaryFilter::group(group));
}

TEST_F(PageEditorTest, VisibilityAndCountsTreatOrphanGroupIdsAsUngrouped)
{
    const auto work = addGroup("Работа");
    // A group with an empty name is still a group; it has no entries.
    const auto home = addGroup("");
    const auto inWork = addEntry({"a"}, {}, work);
    // An entry whose groupID matches no group counts as ungrouped, both for filtering and for
    // counts.
    const auto orphan = addEntry({"b"}, {}, Uuid::random());
    const auto loose = addEntry({"c"});
    const auto ids = DictionaryPageEditor::groupIDs(dictionary());

    struct Case {
        DictionaryFilter filter;
        std::set<Uuid> shown;
    };
    for (const auto& c :
        {Case{DictionaryFilter::all(), {inWork, orphan, loose}}, Case{DictionaryFilter::ungrouped(), {orphan, loose}},
            Case{DictionaryFilter::group(work), {inWork}}, Case{DictionaryFilter::group(home), {}}}) {
        std::set<Uuid> shown;
        for (const auto& entry : dictionary().entries)
            if (DictionaryPageEditor::visible(entry, c.filter, ids))
                shown.insert(entry.id);
        EXPECT_EQ(shown, c.shown);
    }

    const auto counts = DictionaryPageEditor::counts(dictionary());
    // all is 3, ungrouped is 2 (the orphan and the loose entry), work holds 1 and the empty-named
    // group holds 0.
    EXPECT_EQ(counts, (DictionaryCounts{3, 2, {{work, 1}, {home, 0}}}));
    std::size_t sum = counts.ungrouped;
    for (const auto& [id, n] : counts.groups)
        sum += n;
    // Because orphans count as ungrouped, the ungrouped and per-group counts add up to all here.
    EXPECT_EQ(counts.all, sum);
}

struct AddCase {
    const char* name;
    std::string from;
    std::string to;
    Forms expectedForms; // of the new entry; empty: nothing added
    std::optional<std::string> expectedReplacement;
    bool hint;             // a line for the user comes back
    std::string fromAfter; // the fields after the add
    std::string toAfter;
};

class AddTest : public PageEditorTest, public ::testing::WithParamInterface<AddCase> { };

TEST_P(AddTest, AddsFromTheNewEntryRow)
{
    const auto& c = GetParam();
    // An existing "Kafka" entry lets the cases check that already-known forms are skipped whatever
    // their case.
    addEntry({"Kafka"});
    ui.newReplacementFrom.set(c.from);
    ui.newReplacementTo.set(c.to);
    const auto before = dictionary().entries.size();
    EXPECT_EQ(page.add().has_value(), c.hint) << c.name;
    if (c.expectedForms.empty()) {
        EXPECT_EQ(dictionary().entries.size(), before) << c.name;
    } else {
        ASSERT_EQ(dictionary().entries.size(), before + 1) << c.name;
        EXPECT_EQ(dictionary().entries.back().forms, c.expectedForms) << c.name;
        EXPECT_EQ(dictionary().entries.back().replacement, c.expectedReplacement) << c.name;
    }
    EXPECT_EQ(ui.newReplacementFrom(), c.fromAfter) << c.name;
    EXPECT_EQ(ui.newReplacementTo(), c.toAfter) << c.name;
}

// Unlike splitDraft, add trims each form, so "a, b; c" stores a, b and c. A known form is skipped
// while the rest are added. If every form is known, nothing is added, the from field clears, the
// replacement stays and a hint comes back. One refused form blocks the whole add and keeps both
// fields.
INSTANTIATE_TEST_SUITE_P(NewEntries, AddTest,
    ::testing::Values(AddCase{"three words", "a, b; c", "", {"a", "b", "c"}, std::nullopt, false, "", ""},
        AddCase{"with a replacement", "орвейн", "Orvane", {"орвейн"}, "Orvane", false, "", ""},
        AddCase{"a known form is skipped", "kafka, d", "", {"d"}, std::nullopt, false, "", ""},
        AddCase{"spaces only add nothing", "   ", "x", {}, std::nullopt, false, "", ""},
        AddCase{"separators only add nothing", ",;", "x", {}, std::nullopt, false, "", ""},
        AddCase{"every form known keeps the replacement and says so", "KAFKA", "Кафка", {}, std::nullopt, true, "",
            "Кафка"},
        AddCase{"a form the text file cannot carry keeps both fields", "ok, a|b", "x", {}, std::nullopt, true,
            "ok, a|b", "x"}));

TEST_F(PageEditorTest, NewEntriesGoIntoTheSelectedGroupOnly)
{
    const auto group = addGroup("Работа");
    const std::vector<std::pair<DictionaryFilter, std::optional<Uuid>>> cases{{DictionaryFilter::group(group), group},
        {DictionaryFilter::all(), std::nullopt}, {DictionaryFilter::ungrouped(), std::nullopt}};
    int n = 0;
    // Each pass types a different form so nothing is skipped as known; only a group filter
    // attaches the new entry to a group.
    for (const auto& [filter, expected] : cases) {
        ui.dictionaryFilter.set(filter);
        ui.newReplacementFrom.set("w" + std::to_string(n++));
        page.add();
        EXPECT_EQ(dictionary().entries.back().groupID, expected);
    }
}

TEST_F(PageEditorTest, AddingAGroupSelectsIt)
{
    // Adds a group with the default name, selects it in the filter and writes once.
    page.addGroup();
    ASSERT_EQ(dictionary().groups.size(), 1u);
    EXPECT_EQ(dictionary().groups.front().name, "Новая группа");
    EXPECT_EQ(ui.dictionaryFilter(), DictionaryFilter::group(dictionary().groups.front().id));
    EXPECT_EQ(writes, 1);
}

TEST_F(PageEditorTest, RenamingWritesAsTypedAndRefusesALineBreak)
{
    const auto group = addGroup("Работа");
    // The result is truthy only for the refused name. An empty name is written, a name with a line
    // break leaves the old name, and an unknown id neither refuses nor writes, leaving one write
    // in total.
    EXPECT_FALSE(page.renameGroup(group, ""));
    EXPECT_EQ(dictionary().groups.front().name, "");
    EXPECT_TRUE(page.renameGroup(group, "a\nb"));
    EXPECT_EQ(dictionary().groups.front().name, "");
    EXPECT_FALSE(page.renameGroup(Uuid::random(), "x"));
    EXPECT_EQ(writes, 1);
}

TEST_F(PageEditorTest, RemovingAGroupKeepsItsEntriesAndMovesASelectionOfIt)
{
    const auto work = addGroup("Работа");
    const auto home = addGroup("Дом");
    const auto entry = addEntry({"a"}, {}, work);

    ui.dictionaryFilter.set(DictionaryFilter::group(home));
    // Removing a group clears its entries' groupID instead of deleting them; the selection moves
    // to ungrouped only when the removed group was the one selected.
    page.removeGroup(work);
    EXPECT_EQ(ui.dictionaryFilter(), DictionaryFilter::group(home));
    EXPECT_TRUE(exists(entry));
    EXPECT_EQ(dictionary().entries.front().groupID, std::nullopt);

    page.removeGroup(home);
    EXPECT_EQ(ui.dictionaryFilter(), DictionaryFilter::ungrouped());
    EXPECT_TRUE(dictionary().groups.empty());
}

TEST_F(PageEditorTest, ExportThenImportIntoAnEmptyDictionaryRoundTrips)
{
    const auto work = addGroup("Работа");
    addGroup("Пустая");
    addEntry({"a", "b"}, "c");
    addEntry({"орвейн"}, "Orvane", work);
    orvane::test::TempFolder folder;
    const auto file = folder.path() / "orvane-dictionary.txt";
    // Exports to a file and reads it into a second, unrelated store, so only the text file carries
    // data between the two.
    page.exportTo(file);

    DefaultsStore otherDefaults;
    ManualScheduler otherScheduler;
    SettingsStore other(otherDefaults, otherScheduler);
    ui::SettingsUIState otherUI(otherDefaults);
    DictionaryPageEditor otherPage(other, otherUI);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first merge fills the empty dictionary and returns 2. Merging the same text again
    // returns 0 and adds nothing twice.
    EXPECT_EQ(otherPage.mergeImported(text), 2u);
    const auto& back = other.settings().text.dictionary;
    ASSERT_EQ(back.groups.size(), 2u);
    EXPECT_EQ(back.groups[0].name, "Работа");
    EXPECT_EQ(back.groups[1].name, "Пустая");
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].forms, (Forms{"a", "b"}));
    EXPECT_EQ(back.entries[1].replacement, "Orvane");
    EXPECT_EQ(back.entries[1].groupID, back.groups[0].id);
    EXPECT_EQ(otherPage.mergeImported(text), 0u);
}

TEST_F(PageEditorTest, ExportToAFolderThatCannotBeWrittenThrowsAndLeavesNoFile)
{
    addEntry({"a"});
    orvane::test::TempFolder folder;
    // The first target's parent folder does not exist and the second target is a folder. Both
    // throw OrvaneError, and the temporary folder ends up holding only the folder the test made,
    // so a failed export leaves no file behind.
    EXPECT_THROW(page.exportTo(folder.path() / "missing" / "orvane-dictionary.txt"), OrvaneError);
    const auto target = folder.path() / "orvane-dictionary.txt";
    std::filesystem::create_directory(target);
    EXPECT_THROW(page.exportTo(target), OrvaneError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(PageEditorTest, ExportReplacesAnExistingFileWithUsualPermissions)
{
    addEntry({"a"});
    orvane::test::TempFolder folder;
    const auto file = folder.path() / "orvane-dictionary.txt";
    std::ofstream(file) << "old";
    page.exportTo(file);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, dictionary().exportText());
    // umask can only be read by setting it, so it is set to 0 and restored at once; the exported
    // file must carry 0666 with that mask removed.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(file).permissions(), static_cast<std::filesystem::perms>(0666 & ~mask));
}

TEST_F(PageEditorTest, LearningSwitchIsOneWrite)
{
    // Turning learning from corrections off is a single store write.
    page.setLearnFromCorrections(false);
    EXPECT_FALSE(store.settings().text.learnFromCorrections);
    EXPECT_EQ(writes, 1);
}

} // namespace
} // namespace orvane::settings::test
