// The instruction sheet's view-model: preset matching, kind transitions and
// the examples list.

#include <QVariantMap>

#include "app/tests/settings/modes/ModesFixture.h"

namespace orvane::modes {
namespace {

using test::ModesFixture;

// Drives one mode card's instruction sheet model directly, with no view, over the store and ui
// state the modes fixture provides. The helpers write a mode's kind and instruction straight into
// the store, read the preset chips plus the own-text chip as one vector of on flags, and read a
// shown role of one example row. Each test then acts on the sheet and checks what reaches the
// store, the ui state or the examples list model. Because some writes skip the sheet, the tests
// also show the sheet following store changes it did not make itself.
class SheetTest : public ModesFixture {
protected:
    PromptSheetModel& sheetOf(const Uuid& id) { return *card(id).sheet(); }
    void setKindAndText(const Uuid& id, Mode::Kind kind, std::string text)
    {
        // The write goes through the store, not the sheet's setters, so the matching test sees how
        // the sheet reacts to an outside change; an id that no mode has leaves every mode as it
        // was.
        store.update([&](AppSettings& s) {
            for (Mode& m : s.modes.list)
                if (m.id == id) {
                    m.kind = kind;
                    m.instruction = text;
                }
        });
    }
    // The own-text flag is always appended last, so the vector has one entry more than there are
    // presets; with the four presets listed below that makes five flags.
    std::vector<bool> chipsOn(PromptSheetModel& sheet)
    {
        std::vector<bool> on;
        for (const auto& preset : sheet.presets())
            on.push_back(preset.toMap().value("on").toBool());
        on.push_back(sheet.ownOn());
        return on;
    }
    // Reads through the list model's own index and data pair, as a view would, rather than through
    // any sheet accessor.
    QString exampleData(PromptSheetModel& sheet, int row, int role)
    {
        return sheet.examples()->data(sheet.examples()->index(row), role).toString();
    }
};

TEST_F(SheetTest, PresetsAreTheBuiltinsWithAnInstruction)
{
    PromptSheetModel& sheet = sheetOf(Mode::emailID());
    std::vector<QString> names;
    for (const auto& preset : sheet.presets())
        names.push_back(preset.toMap().value("label").toString());
    // Presets keep this order, and it is the same order as instructionPresets, so an index into
    // either names the same preset for pickPreset and for the chip flags.
    EXPECT_EQ(names, (std::vector<QString>{"Чистый текст", "Письмо", "Сообщение", "Перевод на английский"}));
    EXPECT_EQ(sheet.title(), "Инструкция режима «Письмо»");
}

TEST_F(SheetTest, MatchingTrimsTheTextAndDecidesTheChips)
{
    const Uuid own = addUserMode();
    PromptSheetModel& sheet = sheetOf(own);
    // Index 1 is the second preset, so its chip is the second flag in the expected vectors.
    const std::string email = Mode::instructionPresets()[1].instruction;
    struct Case {
        std::string text;
        std::vector<bool> on;
    };
    // Blank or whitespace-only text lights only the own chip. Surrounding whitespace is trimmed
    // before the match, so the padded preset text still lights its preset chip, while one extra
    // character turns it into own text.
    const std::vector<Case> cases{
        {"", {false, false, false, false, true}},
        {"  \n ", {false, false, false, false, true}},
        {"\n\n  " + email + " \n", {false, true, false, false, false}},
        {email + "!", {false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        // Every case uses kind rewrite on the same mode, so only the text decides the chips.
        setKindAndText(own, Mode::Kind::rewrite, c.text);
        EXPECT_EQ(chipsOn(sheet), c.on) << c.text;
    }
}

TEST_F(SheetTest, KindFollowsPresetsOwnTextAndTyping)
{
    const Uuid own = addUserMode();
    PromptSheetModel& sheet = sheetOf(own);
    struct Step {
        const char* name;
        std::function<void()> act;
        Mode::Kind kind;
        std::string instruction;
    };
    // Index 3 is the translation preset; picking it sets both the kind and the text.
    const std::string translate = Mode::instructionPresets()[3].instruction;
    // The steps share one mode and run in order, each starting from the state the one before left.
    // The kind goes from raw, to rewrite, to translate, then to the clean preset's kind once its
    // exact text is typed.
    const std::vector<Step> steps{
        {"own on a blank raw mode changes nothing", [&] { sheet.pickOwn(); }, Mode::Kind::raw, ""},
        {"one letter makes a raw mode rewrite", [&] { sheet.setInstruction("x"); }, Mode::Kind::rewrite, "x"},
        {"the translation preset", [&] { sheet.pickPreset(3); }, Mode::Kind::translate, translate},
        {"own afterwards empties and keeps translate", [&] { sheet.pickOwn(); }, Mode::Kind::translate, ""},
        {"typing the clean preset's text gives its kind",
            [&] { sheet.setInstruction(QString::fromStdString(Mode::clean().instruction)); }, Mode::clean().kind,
            Mode::clean().instruction},
        {"own text on a rewrite mode stays rewrite", [&] { sheet.setInstruction("Пиши кратко"); },
            Mode::Kind::rewrite, "Пиши кратко"},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(stored(own).kind, step.kind) << step.name;
        EXPECT_EQ(stored(own).instruction, step.instruction) << step.name;
    }
}

TEST_F(SheetTest, AnEditedBuiltinIsOwnUntilItsPresetIsClicked)
{
    PromptSheetModel& sheet = sheetOf(Mode::emailID());
    // An edited built-in no longer matches its preset text, so the own chip lights even though the
    // mode is a built-in.
    sheet.setInstruction("Пиши как письмо, но короче");
    EXPECT_TRUE(sheet.ownOn());
    // Clicking the preset writes its exact text back, which turns the own chip off again.
    sheet.pickPreset(1);
    EXPECT_EQ(stored(Mode::emailID()).instruction, Mode::instructionPresets()[1].instruction);
    EXPECT_FALSE(sheet.ownOn());
}

TEST_F(SheetTest, AddingExamplesPutsThemFirstAndOpen)
{
    const Uuid own = addUserMode();
    PromptSheetModel& sheet = sheetOf(own);
    EXPECT_FALSE(sheet.hasExamples());
    // Each add puts the new example first and opens it. After two adds the second one is row 0 and
    // the only open row.
    sheet.addExample();
    sheet.addExample();
    const auto examples = *stored(own).examples;
    ASSERT_EQ(examples.size(), 2u);
    EXPECT_EQ(ui.openExampleID(), examples[0].id) << "the newer one is first and open";
    auto* list = sheet.examples();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_TRUE(list->data(list->index(0), ExampleListModel::openRole).toBool());
    EXPECT_FALSE(list->data(list->index(1), ExampleListModel::openRole).toBool());
    // Row 1 is the example added first; an example never edited shows these fixed strings in its
    // shown roles.
    EXPECT_EQ(exampleData(sheet, 1, ExampleListModel::saidShownRole), "как сказал");
    EXPECT_EQ(exampleData(sheet, 1, ExampleListModel::writtenShownRole), "как должно стать");

    // Done followed by the view disappearing clears both the sheet's mode and the open example,
    // yet unedited examples are not removed.
    sheet.done();
    sheet.disappeared();
    EXPECT_EQ(ui.promptSheetModeID(), std::nullopt);
    EXPECT_EQ(ui.openExampleID(), std::nullopt);
    EXPECT_EQ(stored(own).examples->size(), 2u) << "empty examples stay";
}

TEST_F(SheetTest, TextsAreStoredAsTypedAndShownOnOneLine)
{
    const Uuid own = addUserMode();
    PromptSheetModel& sheet = sheetOf(own);
    sheet.addExample();
    const QString id = QString::fromStdString(stored(own).examples->front().id.string());
    // The stored text keeps the padding and the newline. Only the shown role trims it and puts a
    // marker where the newline was.
    sheet.setSaid(id, "  привет\nмир  ");
    sheet.setWritten(id, "Привет, мир!");
    EXPECT_EQ(stored(own).examples->front().said, "  привет\nмир  ");
    EXPECT_EQ(exampleData(sheet, 0, ExampleListModel::saidShownRole), "привет ⏎ мир");
    EXPECT_EQ(exampleData(sheet, 0, ExampleListModel::writtenShownRole), "Привет, мир!");

    // Empties the write counter, so the next count covers only the call that follows.
    takeWrites();
    sheet.setSaid(QString::fromStdString(Uuid::random().string()), "x");
    EXPECT_EQ(takeWrites(), 0) << "an unknown id takes no write";
}

TEST_F(SheetTest, EditingATextKeepsTheRowsSoTheOpenEditorKeepsFocus)
{
    const Uuid own = addUserMode();
    PromptSheetModel& sheet = sheetOf(own);
    sheet.addExample();
    int resets = 0;
    int changes = 0;
    // A reset would rebuild the row delegates and take focus from the editor being typed in, so
    // each setSaid must arrive as one dataChanged instead.
    QObject::connect(sheet.examples(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(sheet.examples(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
    const QString id = QString::fromStdString(stored(own).examples->front().id.string());
    sheet.setSaid(id, "a");
    sheet.setSaid(id, "ab");
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(changes, 2);
}

TEST_F(SheetTest, DeletingClosesOnlyTheOpenRowAndLeavesAPresentEmptyList)
{
    const Uuid own = addUserMode();
    PromptSheetModel& sheet = sheetOf(own);
    sheet.addExample();
    sheet.addExample();
    const auto examples = *stored(own).examples;
    const QString open = QString::fromStdString(examples[0].id.string());
    const QString other = QString::fromStdString(examples[1].id.string());
    // Removing a row that is not open leaves the open id as it was.
    sheet.removeExample(other);
    EXPECT_EQ(ui.openExampleID(), examples[0].id) << "deleting another row leaves the open one open";
    sheet.removeExample(open);
    EXPECT_EQ(ui.openExampleID(), std::nullopt);
    // After the last removal the examples remain a present, empty list rather than becoming unset.
    ASSERT_TRUE(stored(own).examples.has_value());
    EXPECT_TRUE(stored(own).examples->empty());
}

TEST_F(SheetTest, HoverIsClearedOnlyByTheRowThatHoldsIt)
{
    const Uuid own = addUserMode();
    PromptSheetModel& sheet = sheetOf(own);
    const QString a = QString::fromStdString(Uuid::random().string());
    const QString b = QString::fromStdString(Uuid::random().string());
    // Entering b replaces a as the hovered id. The leave for a arrives after that and must not
    // clear b, as when the pointer crosses from one row into the next.
    sheet.hoverEnter(a);
    sheet.hoverEnter(b);
    sheet.hoverLeave(a);
    EXPECT_EQ(ui.hoveredExampleID(), Uuid::parse(b.toStdString()));
    sheet.hoverLeave(b);
    EXPECT_EQ(ui.hoveredExampleID(), std::nullopt);
}

} // namespace
} // namespace orvane::modes
