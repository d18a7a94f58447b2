/*
 * Pins down the five built-in modes and the Mode operations that depend on them: their fixed ids,
 * names, kinds and instruction texts, preset lookup by trimmed instruction, kind derivation in
 * setInstruction and setAIStep, and mergingBuiltins. The texts below are compared byte for byte
 * with Mode::builtins(), so any change to a built-in text must be mirrored here. Helpers look
 * built-ins up by display name and build user modes with random ids, so most tests run user modes
 * against the built-in presets.
 */
#include <gtest/gtest.h>

#include "core/settings/Mode.h"
#include "core/tests/settings/SettingsFixtures.h"

using namespace orvane;

namespace {

using Kind = Mode::Kind;
using Step = Mode::Step;
using test::fourSteps;
using test::sixSteps;

// Instruction of the rewrite built-in under cleanID; Mode::clean() carries it, and setAIStep(true)
// fills it into a mode whose instruction is blank.
const std::string textA
    = "Расставь пунктуацию и заглавные буквы, убери слова-паразиты, повторы и оговорки (если человек поправил себя — "
      "оставь исправленный вариант). Не меняй стиль, порядок мыслей и формулировки. Не добавляй ничего от себя.";
const std::string textB
    = "Оформи текст как деловое письмо: приветствие, абзацы, вежливое завершение. Сохрани смысл, факты, имена и цифры "
      "без изменений. Не выдумывай детали, подпись не добавляй.";
const std::string textC
    = "Оформи как короткое сообщение в мессенджере: живой разговорный тон, без канцелярита, без приветствий и "
      "подписей, "
      "если их не было. Пунктуация аккуратная, точку в конце последнего предложения можно опустить.";
// Instruction of the translate built-in; setInstruction turns any mode given this text, after
// trimming, into Kind::translate.
const std::string textD
    = "Переведи текст на естественный английский язык, сохраняя смысл, тон и термины. Выведи только перевод.";

// Keeps list order, so one vector comparison checks both which modes a list holds and their order.
std::vector<std::string> namesOf(const std::vector<Mode>& modes)
{
    std::vector<std::string> names;
    for (const Mode& m : modes)
        names.push_back(m.name);
    return names;
}

// Linear search of Mode::builtins() by display name; throws when nothing matches, so a renamed
// built-in fails the test outright instead of yielding a reference to nothing.
const Mode& builtinNamed(const std::string& name)
{
    for (const Mode& m : Mode::builtins())
        if (m.name == name)
            return m;
    throw std::runtime_error("no built-in " + name);
}

// The final constructor flag is isBuiltin, as the first test's constructor comparison shows, so
// these count as user modes.
Mode userMode(Kind kind, std::string instruction)
{
    return Mode(Uuid::random(), "Свой", kind, std::move(instruction), false);
}

} // namespace

TEST(BuiltinModes, FixedIdsNamesKindsAndTexts)
{
    // Rows are matched to builtins() by index, so the order of the built-ins is part of what this
    // test fixes.
    struct Row {
        const Uuid& id;
        const char* idText;
        const char* name;
        Kind kind;
        const std::string& instruction;
    };
    const std::string empty;
    const Row rows[] = {
        {Mode::rawID(), "00000000-0000-0000-0000-000000000001", "Как есть", Kind::raw, empty},
        {Mode::cleanID(), "00000000-0000-0000-0000-000000000002", "Чистый текст", Kind::rewrite, textA},
        {Mode::emailID(), "00000000-0000-0000-0000-000000000003", "Письмо", Kind::rewrite, textB},
        {Mode::messageID(), "00000000-0000-0000-0000-000000000004", "Сообщение", Kind::rewrite, textC},
        {Mode::translateID(), "00000000-0000-0000-0000-000000000005", "Перевод на английский", Kind::translate, textD},
    };
    const auto& builtins = Mode::builtins();
    // ASSERT stops here on a size mismatch because the loop indexes rows with builtins' indices.
    ASSERT_EQ(builtins.size(), std::size(rows));
    for (std::size_t i = 0; i < builtins.size(); ++i) {
        const Mode& m = builtins[i];
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        // Checks the id's text form too, so changing an id constant fails even though m.id and
        // r.id would still agree.
        EXPECT_EQ(r.id.string(), r.idText);
        EXPECT_EQ(m.id, r.id);
        EXPECT_EQ(m.name, r.name);
        EXPECT_EQ(m.kind, r.kind);
        EXPECT_EQ(m.instruction, r.instruction);
        EXPECT_TRUE(m.isBuiltin);
        // Nothing but the constructor's fields: the default recipe, voice in, insert out.
        EXPECT_EQ(m, Mode(r.id, r.name, r.kind, r.instruction, true));
        // Raw built-ins run the four-step recipe and all others the six-step one; both lists come
        // from the settings fixtures.
        EXPECT_EQ(m.recipe(), r.kind == Kind::raw ? fourSteps : sixSteps);
        EXPECT_EQ(m.inputKind(), Mode::Input::voice);
        EXPECT_EQ(m.outputKind(), Mode::Output::insert);
        // Six top-level JSON entries and a lossless round trip through fromJson.
        EXPECT_EQ(m.toJson().size(), 6u);
        EXPECT_EQ(Mode::fromJson(m.toJson()), m);
    }
    EXPECT_EQ(&Mode::builtins(), &builtins); // built once
}

TEST(BuiltinModes, CleanAsIsAndPresets)
{
    // clean() is the clean built-in and asIs() the raw one; instructionPresets() lists every
    // built-in except the raw one, in builtins() order.
    EXPECT_EQ(Mode::clean().id, Mode::cleanID());
    EXPECT_EQ(Mode::clean().kind, Kind::rewrite);
    EXPECT_EQ(Mode::clean().instruction, textA);
    EXPECT_TRUE(Mode::clean().isBuiltin);
    EXPECT_EQ(Mode::asIs().id, Mode::rawID());
    EXPECT_EQ(Mode::asIs().kind, Kind::raw);
    EXPECT_EQ(Mode::asIs().instruction, "");
    EXPECT_TRUE(Mode::asIs().isBuiltin);
    EXPECT_EQ(namesOf(Mode::instructionPresets()),
        (std::vector<std::string>{"Чистый текст", "Письмо", "Сообщение", "Перевод на английский"}));
}

TEST(BuiltinModes, InstructionPresetMatchesTrimmedTexts)
{
    struct Case {
        std::string instruction;
        const char* preset; // nullptr: none
    };
    // instructionPreset() trims both ends, Unicode spaces and line separators included, then needs
    // an exact match: one extra sentence or one missing last character gives no preset, and blank
    // text matches nothing.
    const Case cases[] = {
        {textB + "\n   ", "Письмо"},
        {"\t\n" + textD, "Перевод на английский"},
        {"\u00A0" + textA + "\u2028", "Чистый текст"},
        {textC, "Сообщение"},
        {"", nullptr},
        {"   \n", nullptr},
        {textB + " Спасибо.", nullptr},
        {textB.substr(0, textB.size() - 1), nullptr},
    };
    for (const Case& c : cases) {
        const Mode* preset = userMode(Kind::rewrite, c.instruction).instructionPreset();
        if (c.preset) {
            ASSERT_NE(preset, nullptr) << c.instruction;
            EXPECT_EQ(preset->name, c.preset);
        } else {
            EXPECT_EQ(preset, nullptr) << c.instruction;
        }
    }
    // The raw built-in has no instruction and so no preset; a built-in with an instruction is
    // found as its own preset.
    EXPECT_EQ(builtinNamed("Как есть").instructionPreset(), nullptr);
    EXPECT_EQ(builtinNamed("Письмо").instructionPreset()->id, Mode::emailID());
}

TEST(BuiltinModes, SetInstructionDerivesTheKind)
{
    struct Case {
        Kind before;
        std::string text;
        Kind after;
    };
    // A text equal to a preset's takes that preset's kind; any other text, empty included, keeps
    // translate or rewrite and turns raw into rewrite.
    const Case cases[] = {
        {Kind::raw, textD, Kind::translate},
        {Kind::translate, textA, Kind::rewrite},
        {Kind::rewrite, textD + "\n", Kind::translate},
        {Kind::raw, "Сделай смешно", Kind::rewrite},
        {Kind::translate, "Сделай смешно", Kind::translate},
        {Kind::rewrite, "Сделай смешно", Kind::rewrite},
        {Kind::raw, "", Kind::rewrite},
        {Kind::translate, "", Kind::translate},
    };
    for (const Case& c : cases) {
        Mode m = userMode(c.before, "old");
        m.setInstruction(c.text);
        EXPECT_EQ(m.kind, c.after) << c.text;
        EXPECT_EQ(m.instruction, c.text); // stored untrimmed
        EXPECT_EQ(m.steps, std::nullopt);
    }
}

TEST(BuiltinModes, SetAIStepKeepsKindInstructionAndStepsConsistent)
{
    // With no instruction, turning the AI step on fills in the clean preset text, makes the mode
    // rewrite and sets the six-step list.
    Mode asIs = Mode::asIs();
    asIs.setAIStep(true);
    EXPECT_EQ(asIs.instruction, textA);
    EXPECT_EQ(asIs.kind, Kind::rewrite);
    EXPECT_EQ(asIs.steps, sixSteps);

    Mode email = builtinNamed("Письмо");
    // Turning it off makes the mode raw with four steps but keeps the instruction, which lets a
    // later setAIStep(true) derive the kind from the text again.
    email.setAIStep(false);
    EXPECT_EQ(email.kind, Kind::raw);
    EXPECT_EQ(email.steps, fourSteps);
    EXPECT_EQ(email.instruction, textB);
    EXPECT_FALSE(email.usesLLM());

    // Whitespace counts as no instruction, so textA replaces it; an existing custom step list
    // keeps its steps and gets ai appended instead of the default list.
    Mode blank = userMode(Kind::raw, "   ");
    blank.steps = std::vector<Step>{Step::tidy};
    blank.setAIStep(true);
    EXPECT_EQ(blank.steps, (std::vector<Step>{Step::tidy, Step::ai}));
    EXPECT_EQ(blank.instruction, textA);
    EXPECT_EQ(blank.kind, Kind::rewrite);

    // A raw mode keeping its own instruction: re-derived, the text untouched.
    Mode own = userMode(Kind::raw, " Пиши стихами ");
    // Duplicates collapse and ai moves to the end: ai, fillers, fillers becomes fillers, ai.
    own.steps = std::vector<Step>{Step::ai, Step::fillers, Step::fillers};
    own.setAIStep(true);
    EXPECT_EQ(own.instruction, " Пиши стихами ");
    EXPECT_EQ(own.kind, Kind::rewrite);
    EXPECT_EQ(own.steps, (std::vector<Step>{Step::fillers, Step::ai}));

    Mode translate = builtinNamed("Перевод на английский");
    translate.setAIStep(true);
    EXPECT_EQ(translate.kind, Kind::translate);
    EXPECT_EQ(translate.steps, sixSteps);
    translate.setAIStep(false);
    translate.setAIStep(false);
    EXPECT_EQ(translate.kind, Kind::raw);
    EXPECT_EQ(translate.steps, fourSteps);
    translate.setAIStep(true);
    EXPECT_EQ(translate.kind, Kind::translate); // follows its preset text again
}

TEST(BuiltinModes, MergingPutsMissingBuiltinsBackInOrder)
{
    // The first argument is the saved list and the second the deleted ids; with both empty the
    // result is exactly builtins().
    EXPECT_EQ(Mode::mergingBuiltins({}, {}), Mode::builtins());
    EXPECT_EQ(namesOf(Mode::mergingBuiltins({}, {Mode::translateID()})),
        (std::vector<std::string>{"Как есть", "Чистый текст", "Письмо", "Сообщение"}));

    // A saved built-in keeps its edits and its place and is identified by id, not name, so it is
    // not added twice; missing built-ins follow the saved ones in builtins() order.
    Mode renamedEmail = builtinNamed("Письмо");
    renamedEmail.name = "Почта";
    renamedEmail.pressEnterAfter = true;
    const Mode mine = userMode(Kind::rewrite, "Моё");
    const std::vector<Mode> merged = Mode::mergingBuiltins({renamedEmail, mine}, {});
    EXPECT_EQ(namesOf(merged),
        (std::vector<std::string>{"Почта", "Свой", "Как есть", "Чистый текст", "Сообщение", "Перевод на английский"}));
    EXPECT_EQ(merged[0], renamedEmail);
    EXPECT_EQ(merged[1], mine);

    // A deleted built-in stays out even when an id in the list is deleted too.
    EXPECT_EQ(namesOf(Mode::mergingBuiltins({mine}, {Mode::rawID(), Mode::messageID(), mine.id})),
        (std::vector<std::string>{"Свой", "Чистый текст", "Письмо", "Перевод на английский"}));
}
