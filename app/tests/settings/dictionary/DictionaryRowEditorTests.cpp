/*
 * Checks DictionaryRowEditor, which edits one entry by id. row() makes a new editor on each call,
 * and what one call leaves behind persists only through the fixture's store and ui, as drafts
 * surviving a fresh editor show. The cases cover an id with no entry, typing in the row's add-form
 * field with separators, refusals and Return, appending and removing forms, the replacement and
 * chip tooltips, group moves, and dropping FormPayload text from other rows. Each case checks the
 * forms, the write count and the shared hover and drop marks.
 */
#include "app/settings/dictionary/DictionaryRowEditor.h"

#include "app/settings/dictionary/FormPayload.h"
#include "app/tests/settings/dictionary/DictionaryFixture.h"

namespace orvane::settings::test {
namespace {

using Forms = std::vector<std::string>;

class RowEditorTest : public DictionaryFixture {
protected:
    // A fresh editor each time; tests that need state across calls rely on what it writes to store
    // and ui.
    DictionaryRowEditor row(const Uuid& id) { return DictionaryRowEditor(store, ui, id); }
};

TEST_F(RowEditorTest, AGoneEntryReadsEmptyAndIsNeverWritten)
{
    const auto gone = Uuid::random();
    // A random id matches no entry, yet entry() still reports that id, with empty content.
    auto editor = row(gone);
    EXPECT_EQ(editor.entry().id, gone);
    EXPECT_TRUE(editor.entry().forms.empty());
    EXPECT_FALSE(editor.entry().replacement);
    EXPECT_FALSE(editor.entry().groupID);
    // Both update and append report false for a missing entry. The setReplacement and removeForm
    // calls below must not write either.
    EXPECT_FALSE(editor.update([](DictionaryEntry& e) { e.forms.push_back("x"); }));
    EXPECT_FALSE(editor.append({"x"}));
    editor.setReplacement("y");
    editor.removeForm(0);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(dictionary().entries.empty());
}

struct DraftCase {
    const char* name;
    Forms forms;
    std::vector<std::string> typed; // each a whole new text of the field
    // Whether Return is pressed after the last text.
    bool commit;
    Forms expectedForms;
    // The text left in the field afterwards.
    std::string expectedDraft;
};

class DraftTest : public RowEditorTest, public ::testing::WithParamInterface<DraftCase> { };

TEST_P(DraftTest, TypingAndReturn)
{
    const auto& c = GetParam();
    const auto id = addEntry(c.forms);
    auto editor = row(id);
    for (const auto& text : c.typed) {
        // setDraft returns a value only when it refuses text, so none of these inputs may be
        // refused.
        EXPECT_FALSE(editor.setDraft(text)) << c.name;
    }
    if (c.commit) {
        // Accepted Return also returns nothing, even when it adds no form.
        EXPECT_FALSE(editor.commitDraft()) << c.name;
    }
    EXPECT_EQ(formsOf(id), c.expectedForms) << c.name;
    EXPECT_EQ(editor.draft(), c.expectedDraft) << c.name;
    // A row's draft stays registered, even when empty, until Return removes it.
    EXPECT_EQ(ui.newFormDrafts().contains(id), !c.commit) << c.name;
}

// Text up to the last comma or semicolon is split into forms and added, and what follows stays as
// the draft with its leading space. In "kafka; Kafka" the first part repeats "KAFKA" ignoring case
// and is dropped without a hint, leaving " Kafka". Return then adds nothing, because that text is
// a repeat too. Return adds trimmed text and adds nothing for spaces only.
INSTANTIATE_TEST_SUITE_P(Drafts, DraftTest,
    ::testing::Values(DraftCase{"a word and a comma", {"a"}, {"w", "wo", "word", "word,"}, false, {"a", "word"}, ""},
        DraftCase{"a lone semicolon", {"a"}, {";"}, false, {"a"}, ""},
        DraftCase{"text without separator stays", {"a"}, {" half"}, false, {"a"}, " half"},
        DraftCase{
            "a case-insensitive repeat is refused silently", {"KAFKA"}, {"kafka; Kafka"}, false, {"KAFKA"}, " Kafka"},
        DraftCase{"Return then adds nothing and empties", {"KAFKA"}, {"kafka; Kafka"}, true, {"KAFKA"}, ""},
        DraftCase{"pasted words add all but the last", {"a"}, {"b, c; d"}, false, {"a", "b", "c"}, " d"},
        DraftCase{"Return on spaces only", {"a"}, {"   "}, true, {"a"}, ""},
        DraftCase{"Return adds the trimmed text", {"a"}, {"  b\t"}, true, {"a", "b"}, ""}));

TEST_F(RowEditorTest, EachAppendedFormIsItsOwnWrite)
{
    const auto id = addEntry({"a"});
    // The blank " " and "B", a case-insensitive repeat of "b", are skipped. Each added form is
    // written on its own, hence two writes.
    EXPECT_FALSE(row(id).append({"b", " ", "c", "B"}));
    EXPECT_EQ(formsOf(id), (Forms{"a", "b", "c"}));
    EXPECT_EQ(writes, 2);
}

TEST_F(RowEditorTest, AFormTheTextFileCannotCarryIsRefusedAndKeptInTheField)
{
    const auto id = addEntry({"a"});
    auto editor = row(id);
    // The bar in "c|d" cannot be stored, so the whole draft is refused. The returned text names
    // the bad part, the field keeps everything typed, and even "b" before it is not added.
    const auto typed = editor.setDraft("b, c|d, e");
    ASSERT_TRUE(typed);
    EXPECT_NE(typed->find("c|d"), std::string::npos);
    EXPECT_EQ(editor.draft(), "b, c|d, e");
    EXPECT_EQ(formsOf(id), Forms{"a"});

    // "=>" contains no separator, so typing is accepted, but Return refuses it. The text stays and
    // nothing is written.
    EXPECT_FALSE(editor.setDraft("x=>y"));
    EXPECT_TRUE(editor.commitDraft());
    EXPECT_EQ(editor.draft(), "x=>y");
    EXPECT_EQ(formsOf(id), Forms{"a"});
    EXPECT_EQ(writes, 0);
}

TEST_F(RowEditorTest, TheFormFieldShowsWhileHoveredOrHoldingText)
{
    const auto id = addEntry({"a"});
    auto editor = row(id);
    // The field shows while the row is hovered or its draft holds text: first hover alone, then
    // text alone after hover ends. Return empties the draft and hides the field.
    EXPECT_FALSE(editor.showsFormField());
    editor.setHovered(true);
    EXPECT_TRUE(editor.showsFormField());
    editor.setDraft("x");
    editor.setHovered(false);
    EXPECT_TRUE(editor.showsFormField());
    editor.commitDraft();
    EXPECT_FALSE(editor.showsFormField());
}

struct RemoveCase {
    const char* name;
    Forms forms;
    // May lie outside the form list.
    int index;
    Forms expected; // empty: the entry is gone
};

class RemoveFormTest : public RowEditorTest, public ::testing::WithParamInterface<RemoveCase> { };

TEST_P(RemoveFormTest, RemovesByIndex)
{
    const auto& c = GetParam();
    const auto id = addEntry(c.forms);
    row(id).removeForm(c.index);
    // An out-of-range index changes nothing, and removing the only form removes the entry.
    EXPECT_EQ(exists(id), !c.expected.empty()) << c.name;
    EXPECT_EQ(formsOf(id), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Indices, RemoveFormTest,
    ::testing::Values(RemoveCase{"middle", {"a", "b", "c"}, 1, {"a", "c"}},
        RemoveCase{"negative", {"a", "b"}, -1, {"a", "b"}}, RemoveCase{"past the end", {"a", "b"}, 2, {"a", "b"}},
        RemoveCase{"the only form deletes the row", {"a"}, 0, {}}));

TEST_F(RowEditorTest, DeletingARowDiscardsItsTypedText)
{
    const auto id = addEntry({"a"});
    const auto other = addEntry({"b"});
    // Separate editors share drafts through ui.
    row(id).setDraft("half");
    row(other).setDraft("kept");
    // Removing the row drops only its own draft and takes one write.
    row(id).remove();
    EXPECT_FALSE(exists(id));
    EXPECT_FALSE(ui.newFormDrafts().contains(id));
    EXPECT_EQ(row(other).draft(), "kept");
    EXPECT_EQ(writes, 1);
}

TEST_F(RowEditorTest, ReplacementIsStoredAsTyped)
{
    const auto id = addEntry({"a"});
    auto editor = row(id);
    // A whitespace-only replacement is kept verbatim, yet the row still counts as a hint.
    editor.setReplacement("  ");
    EXPECT_EQ(editor.entry().replacement, "  ");
    EXPECT_TRUE(editor.isHint());
    EXPECT_EQ(editor.chipTooltip("a", {}), "Подсказка написания");
    // Spaces around a real replacement are kept and shown inside the quotes.
    editor.setReplacement(" Orvane ");
    EXPECT_EQ(editor.entry().replacement, " Orvane ");
    EXPECT_FALSE(editor.isHint());
    EXPECT_EQ(editor.chipTooltip("a", {}), "Заменяется на « Orvane »");
    // An empty string clears the replacement to nullopt.
    editor.setReplacement("");
    EXPECT_EQ(editor.entry().replacement, std::nullopt);
}

TEST_F(RowEditorTest, DuplicateChipsAreMarked)
{
    const auto id = addEntry({" Kafka\t", "b"}, "x");
    const std::set<std::string> duplicates{"kafka"};
    // The match ignores surrounding whitespace and case, so " Kafka\t" counts as the listed
    // "kafka".
    EXPECT_TRUE(DictionaryRowEditor::isDuplicate(" Kafka\t", duplicates));
    EXPECT_FALSE(DictionaryRowEditor::isDuplicate("b", duplicates));
    EXPECT_EQ(row(id).chipTooltip(" Kafka\t", duplicates),
        "Это слово есть ещё в одной строке — сработает только одна из них");
}

TEST_F(RowEditorTest, MovesToAGroupAndOut)
{
    const auto group = addGroup("Работа");
    const auto id = addEntry({"a"});
    row(id).moveToGroup(group);
    EXPECT_EQ(row(id).entry().groupID, group);
    row(id).moveToGroup(std::nullopt);
    EXPECT_EQ(row(id).entry().groupID, std::nullopt);
}

TEST_F(RowEditorTest, DropMovesFormsFromOtherRows)
{
    const auto source = addEntry({"a", "b"});
    const auto target = addEntry({"c"});
    ui.dictionaryDropTarget.set(target);
    // The payload names "B", which matches the source's "b" ignoring case, and the target receives
    // the source's own spelling. The drop mark is cleared afterwards.
    EXPECT_TRUE(row(target).drop({FormPayload{source, "B"}.text()}));
    EXPECT_EQ(formsOf(source), Forms{"a"});
    EXPECT_EQ(formsOf(target), (Forms{"c", "b"}));
    EXPECT_EQ(ui.dictionaryDropTarget(), std::nullopt);
}

TEST_F(RowEditorTest, DropOfAFormTheTargetHasEmptiesTheSource)
{
    const auto source = addEntry({"Kafka"});
    const auto target = addEntry({"kafka"});
    // The target already has the form ignoring case, so nothing is added to it. The form still
    // leaves the source, and with its only form gone the source row is deleted.
    EXPECT_TRUE(row(target).drop({FormPayload{source, "Kafka"}.text()}));
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(formsOf(target), Forms{"kafka"});
}

struct DropCase {
    const char* name;
    // Built from the source and target ids.
    std::function<std::vector<std::string>(const Uuid& source, const Uuid& target)> items;
    // The expected result of drop, false in every case below.
    bool moved;
};

class FailedDropTest : public RowEditorTest, public ::testing::WithParamInterface<DropCase> { };

// A drop that changes nothing reports failure and writes nothing.
TEST_P(FailedDropTest, ReportsFailure)
{
    const auto& c = GetParam();
    const auto source = addEntry({"a", "b"});
    const auto target = addEntry({"c"});
    ui.dictionaryDropTarget.set(target);
    // A snapshot to prove the whole dictionary is unchanged.
    const auto before = dictionary();
    EXPECT_EQ(row(target).drop(c.items(source, target)), c.moved) << c.name;
    EXPECT_EQ(dictionary(), before) << c.name;
    EXPECT_EQ(writes, 0) << c.name;
    // The drop mark is cleared even when nothing moved.
    EXPECT_EQ(ui.dictionaryDropTarget(), std::nullopt) << c.name;
}

// The cases are: a payload from the target itself, text without the payload prefix, a source id
// that matches no entry, a form the source lacks, and an id that does not parse.
INSTANTIATE_TEST_SUITE_P(Drops, FailedDropTest,
    ::testing::Values(DropCase{"onto its own row",
                          [](const Uuid&, const Uuid& t) {
                              return std::vector<std::string>{FormPayload{t, "c"}.text()};
                          },
                          false},
        DropCase{"plain text", [](const Uuid&, const Uuid&) { return std::vector<std::string>{"b"}; }, false},
        DropCase{"a source that is gone",
            [](const Uuid&, const Uuid&) {
                return std::vector<std::string>{FormPayload{Uuid::random(), "a"}.text()};
            },
            false},
        DropCase{"a form the source no longer has",
            [](const Uuid& s, const Uuid&) {
                return std::vector<std::string>{FormPayload{s, "zzz"}.text()};
            },
            false},
        DropCase{"an id that does not parse",
            [](const Uuid&, const Uuid&) { return std::vector<std::string>{"orvane-form|nope|a"}; }, false}));

TEST_F(RowEditorTest, ADropHandlesEachPayloadOnItsOwn)
{
    const auto source = addEntry({"a", "b"});
    const auto target = addEntry({"c"});
    // Each item is judged on its own: unparsable ones are skipped, and the valid payload moves
    // "a", so the drop reports success.
    EXPECT_TRUE(row(target).drop({"junk", FormPayload{source, "a"}.text(), "orvane-form|bad|b"}));
    EXPECT_EQ(formsOf(target), (Forms{"c", "a"}));
    EXPECT_EQ(formsOf(source), Forms{"b"});
}

TEST_F(RowEditorTest, HoverAndDropMarksAreClearedOnlyByTheirOwner)
{
    const auto first = addEntry({"a"});
    const auto second = addEntry({"b"});
    const auto third = addEntry({"c"});
    // A mark is cleared only by the row holding it. Second replaces first, so first's clear is
    // ignored; third replaces second, so second's clear is ignored, leaving third.
    row(first).setDropTargeted(true);
    row(second).setDropTargeted(true);
    row(first).setDropTargeted(false);
    row(third).setDropTargeted(true);
    row(second).setDropTargeted(false);
    EXPECT_EQ(ui.dictionaryDropTarget(), third);

    // Hover follows the same rule: first's clear is ignored while second holds it.
    row(first).setHovered(true);
    row(second).setHovered(true);
    row(first).setHovered(false);
    EXPECT_EQ(ui.hoveredDictionaryRow(), second);
    row(second).setHovered(false);
    EXPECT_EQ(ui.hoveredDictionaryRow(), std::nullopt);
}

} // namespace
} // namespace orvane::settings::test
