/*
 * Tests for Mode, a named processing setup with required fields (id, name, kind, instruction,
 * built-in flag, press-Enter flag) and many optional overrides. They cover enum case order, how
 * the processing recipe is derived from stored steps or from the kind, how input and output kinds
 * fall back when unset, equality and hashing over every field, and the JSON form with its rules
 * for absent, null and bad values. plainMode gives a mode with every optional absent and fullMode
 * one with all of them set; most tests start from one of these and change a single thing.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "core/common/OrvaneError.h"
#include "core/settings/Mode.h"
#include "core/tests/settings/SettingsFixtures.h"

using namespace orvane;

namespace {

using Kind = Mode::Kind;
using Step = Mode::Step;
using Input = Mode::Input;
using Output = Mode::Output;
using test::fourSteps;
using test::sixSteps;

// A fixed id so that written JSON can be compared with literal text; parse returns an optional
// that is dereferenced here.
const Uuid someID = *Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");

Mode plainMode(Kind kind = Kind::rewrite)
{
    // Non-ASCII name and instruction check that Unicode text is carried through JSON unchanged.
    return Mode(someID, "Мой режим", kind, "Сделай красиво", false);
}

// A mode with every optional field present.
Mode fullMode()
{
    // The instruction's leading spaces and trailing newline must be kept through a round trip. The
    // remaining optional fields are set one by one below.
    Mode m(someID, "Полный", Kind::translate, "  Переведи\n", true, HotkeySpec(40, HotkeyModifiers::command),
        "anthropic", "claude-x", true);
    m.engineID = "cloud.groq";
    m.engineModel = "whisper-large-v3";
    m.language = LanguageSet::russianEnglish();
    m.useVAD = false;
    m.playback = PlaybackAction::mute;
    // Example ids are random, so tests compare this mode only with itself or its copies, never
    // with literal JSON for those ids.
    m.examples = std::vector<ModeExample>{{Uuid::random(), "ноль", "0"}, {Uuid::random(), "", "\"кавычки\""}};
    m.input = Input::selection;
    m.output = Output::copy;
    m.steps = std::vector<Step>{Step::ai, Step::tidy, Step::ai};
    return m;
}

} // namespace

TEST(Mode, EnumerationsListTheirCasesInOrder)
{
    // allCases must return cases in declaration order; the stored names are the camelCase case
    // names.
    EXPECT_EQ(allCases<Kind>(), (std::array{Kind::raw, Kind::rewrite, Kind::translate}));
    EXPECT_EQ(allCases<Input>(), (std::array{Input::voice, Input::selection}));
    EXPECT_EQ(allCases<Output>(),
        (std::array{Output::insert, Output::insertAndSend, Output::replaceSelection, Output::copy}));
    EXPECT_EQ(
        allCases<Step>(), (std::array{Step::fillers, Step::replacements, Step::termSpelling, Step::tidy, Step::ai}));
    EXPECT_EQ(storedName(Output::insertAndSend), "insertAndSend");
    EXPECT_EQ(storedName(Step::termSpelling), "termSpelling");
}

TEST(Mode, ConstructorLeavesTheLaterFieldsAbsent)
{
    // The five-argument constructor leaves every optional field absent and pressEnterAfter false.
    Mode m = plainMode();
    EXPECT_EQ(m.hotkey, std::nullopt);
    EXPECT_EQ(m.llmProviderID, std::nullopt);
    EXPECT_FALSE(m.pressEnterAfter);
    EXPECT_EQ(m.engineID, std::nullopt);
    EXPECT_EQ(m.engineModel, std::nullopt);
    EXPECT_EQ(m.language, std::nullopt);
    EXPECT_EQ(m.useVAD, std::nullopt);
    EXPECT_EQ(m.playback, std::nullopt);
    EXPECT_EQ(m.examples, std::nullopt);
    EXPECT_EQ(m.input, std::nullopt);
    EXPECT_EQ(m.output, std::nullopt);
    EXPECT_EQ(m.steps, std::nullopt);
}

TEST(Mode, RecipeComesFromStepsElseFromKind)
{
    struct Case {
        const char* label;
        Kind kind;
        std::optional<std::vector<Step>> steps;
        std::vector<Step> recipe;
        bool usesLLM;
    };
    // Stored steps win whenever present, even when empty or when they contradict the kind. Only
    // when steps are absent does the kind decide: raw gives fourSteps, rewrite and translate give
    // sixSteps. usesLLM is true in exactly the rows whose recipe contains ai.
    const Case cases[] = {
        {"raw default", Kind::raw, std::nullopt, fourSteps, false},
        {"rewrite default", Kind::rewrite, std::nullopt, sixSteps, true},
        {"translate default", Kind::translate, std::nullopt, sixSteps, true},
        {"empty steps on rewrite", Kind::rewrite, std::vector<Step>{}, {}, false},
        {"empty steps on translate", Kind::translate, std::vector<Step>{}, {}, false},
        {"stored order and repeats kept", Kind::raw, std::vector<Step>{Step::tidy, Step::ai, Step::tidy},
            {Step::tidy, Step::ai, Step::tidy}, true},
        {"steps without ai on rewrite", Kind::rewrite, std::vector<Step>{Step::fillers}, {Step::fillers}, false},
    };
    for (const Case& c : cases) {
        Mode m = plainMode(c.kind);
        m.steps = c.steps;
        EXPECT_EQ(m.recipe(), c.recipe) << c.label;
        EXPECT_EQ(m.usesLLM(), c.usesLLM) << c.label;
    }
}

TEST(Mode, OrderedRecipeUsesCanonicalOrderAndRepeatsTermSpellingAfterAI)
{
    // Chosen steps come out in the fixed order fillers, replacements, termSpelling, tidy, ai; when
    // both termSpelling and ai are chosen, termSpelling runs again after ai, so five chosen steps
    // give six.
    const std::pair<std::set<Step>, std::vector<Step>> cases[] = {
        {{}, {}},
        {{Step::ai}, {Step::ai}},
        {{Step::termSpelling, Step::ai}, {Step::termSpelling, Step::ai, Step::termSpelling}},
        {{Step::ai, Step::tidy, Step::fillers}, {Step::fillers, Step::tidy, Step::ai}},
        {{Step::tidy, Step::termSpelling, Step::replacements, Step::fillers}, fourSteps},
        {{Step::ai, Step::tidy, Step::termSpelling, Step::replacements, Step::fillers}, sixSteps},
    };
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(Mode::orderedRecipe(chosen), expected) << chosen.size();
}

TEST(Mode, InputAndOutputKinds)
{
    struct Case {
        std::optional<Input> input;
        std::optional<Output> output;
        bool pressEnterAfter;
        Input inputKind;
        Output outputKind;
        bool reportsMissingAIEveryTime;
    };
    // An unset input is voice. An explicit output always wins. Otherwise selection input gives
    // replaceSelection whatever pressEnterAfter says, and voice input gives insertAndSend or
    // insert according to pressEnterAfter. reportsMissingAIEveryTime is true in exactly the
    // selection-input rows.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, Input::voice, Output::insert, false},
        {std::nullopt, std::nullopt, true, Input::voice, Output::insertAndSend, false},
        {Input::voice, std::nullopt, true, Input::voice, Output::insertAndSend, false},
        {Input::selection, std::nullopt, true, Input::selection, Output::replaceSelection, true},
        {Input::selection, std::nullopt, false, Input::selection, Output::replaceSelection, true},
        {Input::selection, Output::copy, true, Input::selection, Output::copy, true},
        {std::nullopt, Output::insert, true, Input::voice, Output::insert, false},
        {Input::voice, Output::replaceSelection, false, Input::voice, Output::replaceSelection, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Mode m = plainMode();
        m.input = c.input;
        m.output = c.output;
        m.pressEnterAfter = c.pressEnterAfter;
        EXPECT_EQ(m.inputKind(), c.inputKind) << i;
        EXPECT_EQ(m.outputKind(), c.outputKind) << i;
        EXPECT_EQ(m.reportsMissingAIEveryTime(), c.reportsMissingAIEveryTime) << i;
    }
}

TEST(Mode, EqualityAndHashingCoverEveryField)
{
    const Mode full = fullMode();
    const Mode copy = full;
    EXPECT_EQ(copy, full);
    // Each lambda changes one field of the full mode; hotkey and examples can be reached through
    // -> because fullMode sets them.
    std::vector<std::function<void(Mode&)>> changes = {
        [](Mode& m) { m.id = Uuid::random(); },
        [](Mode& m) { m.name += "!"; },
        [](Mode& m) { m.kind = Kind::rewrite; },
        [](Mode& m) { m.instruction.clear(); },
        [](Mode& m) { m.isBuiltin = false; },
        [](Mode& m) { m.hotkey->modifiers = HotkeyModifiers::option; },
        [](Mode& m) { m.llmProviderID.reset(); },
        [](Mode& m) { m.llmModel = "other"; },
        [](Mode& m) { m.pressEnterAfter = false; },
        [](Mode& m) { m.engineID.reset(); },
        [](Mode& m) { m.engineModel = ""; },
        [](Mode& m) {
            m.language = LanguageSet({"en", "ru"});
        },
        [](Mode& m) { m.useVAD = true; },
        [](Mode& m) { m.playback = PlaybackAction::keep; },
        [](Mode& m) { m.examples->pop_back(); },
        [](Mode& m) { m.input = Input::voice; },
        [](Mode& m) { m.output.reset(); },
        [](Mode& m) {
            m.steps = std::vector<Step>{Step::tidy, Step::ai, Step::ai};
        },
    };
    // The original's hash plus one per change; equal counts at the end mean none of the 19 hashes
    // collided.
    std::unordered_set<std::size_t> hashes{std::hash<Mode>{}(full)};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Mode changed = full;
        changes[i](changed);
        EXPECT_NE(changed, full) << "change " << i;
        hashes.insert(std::hash<Mode>{}(changed));
    }
    EXPECT_EQ(hashes.size(), changes.size() + 1);
    EXPECT_EQ(std::hash<Mode>{}(copy), std::hash<Mode>{}(full));
}

TEST(ModeJson, ConstructedModeWritesExactlySixKeys)
{
    // Absent optionals are left out, while pressEnterAfter is written even when false, giving six
    // keys.
    const json::Value written = plainMode().toJson();
    EXPECT_EQ(written, json::parse(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Мой режим","kind":"rewrite",
        "instruction":"Сделай красиво","isBuiltin":false,"pressEnterAfter":false})"));
}

TEST(ModeJson, EveryFieldIsWrittenInItsFormAndReadsBack)
{
    const Mode full = fullMode();
    const json::Value written = full.toJson();
    // Six required keys plus twelve optionals, all present in the full mode.
    EXPECT_EQ(written.size(), 18u);
    EXPECT_EQ(written["id"], "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(written["kind"], "translate");
    // Modifiers are the raw value of command, 0x100000, which is 1048576.
    EXPECT_EQ(written["hotkey"], json::parse(R"({"keyCode":40,"modifiers":1048576})"));
    // A language set is written as its codes in stored order, here ru then en.
    EXPECT_EQ(written["language"], json::parse(R"(["ru","en"])"));
    EXPECT_EQ(written["useVAD"], false);
    EXPECT_EQ(written["playback"], "mute");
    EXPECT_EQ(written["examples"][1]["written"], "\"кавычки\"");
    EXPECT_EQ(written["examples"][0]["id"], full.examples->front().id.string());
    EXPECT_EQ(written["input"], "selection");
    EXPECT_EQ(written["output"], "copy");
    EXPECT_EQ(written["steps"], json::parse(R"(["ai","tidy","ai"])"));
    EXPECT_EQ(Mode::fromJson(json::parse(json::dump(written))), full);

    // Empty lists are written as empty arrays, not omitted, so they read back as present and empty
    // rather than absent. The automatic language set also writes as [].
    Mode emptyLists = plainMode();
    emptyLists.steps = std::vector<Step>{};
    emptyLists.examples = std::vector<ModeExample>{};
    emptyLists.language = LanguageSet::automatic();
    const json::Value e = emptyLists.toJson();
    EXPECT_EQ(e["steps"], json::Value::array());
    EXPECT_EQ(e["language"], json::Value::array());
    EXPECT_EQ(Mode::fromJson(e), emptyLists);
}

TEST(ModeJson, NullOrMissingOptionalsReadAsAbsentAndUnknownKeysAreIgnored)
{
    json::Value stored = plainMode().toJson();
    // Every optional key is set to null, which must read the same as leaving it out.
    for (const char* key : {"hotkey", "llmProviderID", "llmModel", "engineID", "engineModel", "language", "useVAD",
             "playback", "examples", "input", "output", "steps"})
        stored[key] = nullptr;
    stored["futureField"] = json::parse(R"({"x":[1,2]})");
    // Keys are matched with exact case, so "ID" is just another unknown key.
    stored["ID"] = "not read";
    EXPECT_EQ(Mode::fromJson(stored), plainMode());
    // Upper- and lower-case ids both read.
    stored["id"] = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
    EXPECT_EQ(Mode::fromJson(stored).id, someID);
}

TEST(ModeJson, AnyBadValueFailsTheWholeMode)
{
    const json::Value good = fullMode().toJson();
    struct Case {
        const char* key;
        json::Value value; // null: the key is removed
    };
    // Each row breaks one key of an otherwise valid full mode. The first six remove required keys;
    // the rest give wrong types, unknown enum names (case-sensitive, as "Rewrite" shows), or a
    // malformed nested hotkey, language, example or step. Any one failure rejects the whole mode.
    const Case cases[] = {
        {"id", nullptr},
        {"name", nullptr},
        {"kind", nullptr},
        {"instruction", nullptr},
        {"isBuiltin", nullptr},
        {"pressEnterAfter", nullptr},
        {"id", "00000000-0000-0000-0000-00000000000"},
        {"id", "not a uuid"},
        {"id", 1},
        {"name", 5},
        {"kind", "Rewrite"},
        {"kind", "edit"},
        {"instruction", json::Value::array()},
        {"isBuiltin", "true"},
        {"isBuiltin", 1},
        {"pressEnterAfter", 0},
        {"hotkey", json::parse(R"({"keyCode":97})")},
        {"hotkey", "F6"},
        {"llmProviderID", 1},
        {"llmModel", false},
        {"engineID", json::Value::object()},
        {"engineModel", 2.5},
        {"language", 7},
        {"language", json::parse(R"({"codes":["ru"]})")},
        {"useVAD", "yes"},
        {"playback", "loud"},
        {"playback", 1},
        {"examples", json::parse(R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","said":"a"}])")},
        {"examples", json::parse(R"([{"id":"x","said":"a","written":"b"}])")},
        {"examples", json::Value::object()},
        {"input", "keyboard"},
        {"output", "paste"},
        {"output", true},
        {"steps", json::parse(R"(["fillers","spell"])")},
        {"steps", json::parse(R"(["fillers",3])")},
        {"steps", "fillers"},
    };
    for (const Case& c : cases) {
        json::Value bad = good;
        if (c.value.is_null())
            bad.erase(c.key);
        else
            bad[c.key] = c.value;
        EXPECT_THROW(Mode::fromJson(bad), OrvaneError) << c.key << " = " << c.value.dump();
    }
    // A top level that is not an object is rejected.
    EXPECT_THROW(Mode::fromJson(json::Value::array()), OrvaneError);
    // Confirms the unbroken document reads, so each throw above comes from its one change.
    EXPECT_NO_THROW(Mode::fromJson(good));
}

TEST(ModeJson, ExampleRoundTripsAndNeedsAllThreeKeys)
{
    const ModeExample example{someID, "точка ком", ".com"};
    EXPECT_EQ(example.toJson(),
        json::parse(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","said":"точка ком","written":".com"})"));
    EXPECT_EQ(ModeExample::fromJson(example.toJson()), example);
    json::Value extra = example.toJson();
    extra["note"] = 1;
    // Extra keys in an example are ignored.
    EXPECT_EQ(ModeExample::fromJson(extra), example);
    for (const char* key : {"id", "said", "written"}) {
        json::Value missing = example.toJson();
        missing.erase(key);
        EXPECT_THROW(ModeExample::fromJson(missing), OrvaneError) << key;
    }
    // Examples differing only in written text are unequal.
    EXPECT_NE(example, (ModeExample{someID, "точка ком", ".ru"}));
}

// A stored recipe runs its replacements once; other steps keep their repeats.
TEST(ModeJson, RepeatedStoredReplacementsAreReadOnce)
{
    using S = Mode::Step;
    // After a read, only the first replacements step of a stored recipe is kept, in its original
    // place; other steps keep their repeats. For example fillers, replacements, fillers, tidy,
    // replacements loses only its second replacements. A recipe from orderedRecipe holds a single
    // replacements and so reads back unchanged.
    const std::vector<std::pair<std::vector<S>, std::vector<S>>> cases = {
        {{S::replacements, S::replacements, S::replacements}, {S::replacements}},
        {{S::fillers, S::replacements, S::fillers, S::tidy, S::replacements},
            {S::fillers, S::replacements, S::fillers, S::tidy}},
        {{S::termSpelling, S::ai, S::termSpelling}, {S::termSpelling, S::ai, S::termSpelling}},
        {{S::ai, S::tidy, S::ai}, {S::ai, S::tidy, S::ai}},
        {{S::tidy, S::replacements, S::ai, S::replacements, S::termSpelling},
            {S::tidy, S::replacements, S::ai, S::termSpelling}},
        {Mode::orderedRecipe({S::fillers, S::replacements, S::termSpelling, S::tidy, S::ai}),
            Mode::orderedRecipe({S::fillers, S::replacements, S::termSpelling, S::tidy, S::ai})},
        {{}, {}},
    };
    for (const auto& [stored, read] : cases) {
        Mode mode = plainMode();
        mode.steps = stored;
        // The steps pass through toJson and fromJson, so the comparison is with what is read back.
        EXPECT_EQ(Mode::fromJson(mode.toJson()).steps, read) << mode.toJson()["steps"].dump();
    }
}
