/*
 * Tests for hotkey descriptions: the six modifier keys usable alone, the four-bit modifier set
 * taken from event flags, hotkey specs with their conflict and typing rules, key names, and the
 * JSON form of a spec. Most tests are tables of inputs and expected results run in one loop, with
 * a label streamed into each expectation so a failure names its row. The JSON tests check writing,
 * a full round trip through text, and which stored documents are rejected with OrvaneError.
 */
#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "core/common/OrvaneError.h"
#include "core/settings/Hotkey.h"
#include "core/settings/KeyNames.h"

using namespace orvane;

namespace {

// Short names for the four single-bit modifier sets, so test rows can combine them with the |
// operator.
const HotkeyModifiers shift = HotkeyModifiers::shift;
const HotkeyModifiers control = HotkeyModifiers::control;
const HotkeyModifiers option = HotkeyModifiers::option;
const HotkeyModifiers command = HotkeyModifiers::command;
// Code 0 is the key that KeyNames names "A" (see the KeyNames test).
constexpr std::uint16_t keyA = 0;

} // namespace

TEST(ModifierKey, CodesFlagsAndNamesFollowTheTable)
{
    // One row per modifier key, listed in the order allCases is expected to return them, so the
    // row index also checks that order.
    struct Row {
        ModifierKey key;
        std::uint16_t code;
        std::uint64_t flag;
        std::string_view name;
    };
    const Row rows[] = {
        {ModifierKey::rightOption, 61, 0x40, "rightOption"},
        {ModifierKey::leftOption, 58, 0x20, "leftOption"},
        {ModifierKey::rightCommand, 54, 0x10, "rightCommand"},
        {ModifierKey::rightControl, 62, 0x2000, "rightControl"},
        {ModifierKey::rightShift, 60, 0x4, "rightShift"},
        {ModifierKey::function, 63, 0x800000, "function"},
    };
    // ASSERT stops the test here, so the indexing into allCases below can never run past a shorter
    // list.
    ASSERT_EQ(allCases<ModifierKey>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(allCases<ModifierKey>()[i], r.key);
        EXPECT_EQ(keyCode(r.key), r.code) << r.name;
        EXPECT_EQ(deviceFlag(r.key), r.flag) << r.name;
        EXPECT_EQ(storedName(r.key), r.name);
        // The reverse lookup from a code must give back the same key, so the code-to-key mapping
        // is one-to-one for these six.
        EXPECT_EQ(modifierKeyFrom(r.code), r.key) << r.name;
    }
    // Codes outside the table, including 0 and the largest 16-bit value, must map to no modifier
    // key.
    for (std::uint16_t other : {55, 56, 57, 59, 53, 0, 65535})
        EXPECT_EQ(modifierKeyFrom(other), std::nullopt) << other;
}

TEST(HotkeyModifiers, EventFlagsKeepOnlyTheFourModifiers)
{
    EXPECT_EQ(shift.rawValue, 0x20000u);
    EXPECT_EQ(control.rawValue, 0x40000u);
    EXPECT_EQ(option.rawValue, 0x80000u);
    EXPECT_EQ(command.rawValue, 0x100000u);
    // The all set is the union of exactly these four bits, 0x1E0000.
    EXPECT_EQ(HotkeyModifiers::all, shift | control | option | command);
    // Caps Lock 0x10000, fn 0x800000, device bits 0x40 and 0x2000 all go.
    EXPECT_EQ(
        HotkeyModifiers::fromEventFlags(0x10000 | 0x800000 | 0x40 | 0x2000 | 0x80000 | 0x100000), option | command);
    // With every bit set, only the four modifier bits survive the mask.
    EXPECT_EQ(HotkeyModifiers::fromEventFlags(~0ull), HotkeyModifiers::all);
    // Caps Lock alone leaves an empty set rather than an error.
    EXPECT_TRUE(HotkeyModifiers::fromEventFlags(0x10000).isEmpty());
}

// Starts from control|shift, so each operation below has one shared bit (shift) and one bit that
// only one side holds.
TEST(HotkeyModifiers, SetOperationsWorkOnTheRawBits)
{
    HotkeyModifiers m = control | shift;
    EXPECT_TRUE(m.contains(control));
    // contains needs every bit of its argument, so holding control alone is not enough for
    // control|option.
    EXPECT_FALSE(m.contains(control | option));
    EXPECT_EQ(m & (shift | option), shift);
    // XOR drops the shared shift and adds option, giving control|option.
    EXPECT_EQ(m ^ (shift | option), control | option);
    EXPECT_EQ(m - shift, control);
    EXPECT_TRUE(shift.isSubset(m));
    EXPECT_TRUE(m.isSuperset(shift));
    EXPECT_FALSE(m.isSubset(shift));
    EXPECT_TRUE(m.isDisjoint(option | command));
    EXPECT_FALSE(m.isDisjoint(control));
    m.insert(command);
    m.remove(control);
    EXPECT_EQ(m, shift | command);
    // Only checks that these two sets hash differently, not that all sets do.
    EXPECT_NE(std::hash<HotkeyModifiers>{}(shift), std::hash<HotkeyModifiers>{}(option));
}

TEST(HotkeyModifiers, PrefixNamesThemAsLinuxDoesInCtrlAltShiftSuperOrder)
{
    // Names come out in the order Ctrl, Alt, Shift, Super whatever order the bits were combined
    // in, each followed by "+"; option prints as "Alt" and command as "Super".
    const std::pair<HotkeyModifiers, std::string> cases[] = {
        {command | shift | control | option, "Ctrl+Alt+Shift+Super+"},
        {command | shift, "Shift+Super+"},
        {option, "Alt+"},
        {control, "Ctrl+"},
        {command, "Super+"},
        {HotkeyModifiers(), ""},
        {HotkeyModifiers(0x800000), ""},
    };
    for (const auto& [modifiers, prefix] : cases)
        EXPECT_EQ(modifiers.prefix(), prefix) << modifiers.rawValue;
}

TEST(HotkeySpec, ConstructorsAndPresets)
{
    // The right Option preset is modifier-only: no key code and an empty modifier set.
    EXPECT_EQ(HotkeySpec::rightOption.modifierKey, ModifierKey::rightOption);
    EXPECT_EQ(HotkeySpec::rightOption.keyCode, std::nullopt);
    EXPECT_TRUE(HotkeySpec::rightOption.modifiers.isEmpty());
    EXPECT_TRUE(HotkeySpec::rightOption.isModifierOnly());
    // Code 49 is Space in KeyNames, so this preset is Alt+Space.
    EXPECT_EQ(HotkeySpec::optionSpace, HotkeySpec(49, option));
    EXPECT_EQ(HotkeySpec::f6, HotkeySpec(97, {}));
    EXPECT_EQ(HotkeySpec::f6.modifierKey, std::nullopt);
    EXPECT_FALSE(HotkeySpec::f6.isModifierOnly());
}

TEST(HotkeySpec, EqualityAndHashingUseAllThreeFields)
{
    EXPECT_NE(HotkeySpec(97, {}), HotkeySpec(97, shift));
    EXPECT_NE(HotkeySpec(97, {}), HotkeySpec(98, {}));
    EXPECT_NE(HotkeySpec(ModifierKey::rightOption), HotkeySpec(ModifierKey::leftOption));
    // A spec with both a modifier key and a key code (61, the code of right Option) is still a
    // different spec from the modifier-only preset.
    HotkeySpec both(ModifierKey::rightOption);
    both.keyCode = 61;
    EXPECT_NE(both, HotkeySpec::rightOption);
    // An absent key code and key code 0 are distinct values.
    EXPECT_NE(HotkeySpec(), HotkeySpec(0, {}));
    // f6 appears twice, so a set size of 3 shows that equal specs hash alike and collapse.
    std::unordered_set<HotkeySpec> set{HotkeySpec::f6, HotkeySpec(97, shift), HotkeySpec::rightOption, HotkeySpec::f6};
    EXPECT_EQ(set.size(), 3u);
}

TEST(HotkeySpec, ConflictsAndTypingFollowTheRules)
{
    // Each row gives the expected conflict (or none) and whether the hotkey would swallow normal
    // typing.
    struct Case {
        const char* label;
        HotkeySpec spec;
        std::optional<HotkeyConflict> conflict;
        bool blocksTyping;
    };
    // Conflicts match exact modifier sets: adding Option to Super+Space or Shift to Ctrl+Alt+T
    // clears the conflict. A key with no modifiers or only Shift is plainKey and blocks typing,
    // except the function-key codes (F6, Shift-F6, code 64). In this table blocksTyping is true on
    // exactly the plainKey rows.
    const Case cases[] = {
        {"right Option alone", HotkeySpec(ModifierKey::rightOption), std::nullopt, false},
        {"right Ctrl alone", HotkeySpec(ModifierKey::rightControl), std::nullopt, false},
        {"right Super alone", HotkeySpec(ModifierKey::rightCommand), HotkeyConflict::overview, false},
        {"Fn alone", HotkeySpec(ModifierKey::function), HotkeyConflict::fnKey, false},
        {"Super+Space", HotkeySpec(49, command), HotkeyConflict::inputSourceSwitch, false},
        {"Alt+Super+Space", HotkeySpec(49, option | command), std::nullopt, false},
        {"Ctrl+Space", HotkeySpec(49, control), HotkeyConflict::inputMethodToggle, false},
        {"Space", HotkeySpec(49, {}), HotkeyConflict::plainKey, true},
        {"Shift+Space", HotkeySpec(49, shift), HotkeyConflict::plainKey, true},
        {"Ctrl+Shift+Space", HotkeySpec(49, control | shift), std::nullopt, false},
        {"Alt+Space", HotkeySpec::optionSpace, HotkeyConflict::windowMenu, false},
        {"Alt+Tab", HotkeySpec(48, option), HotkeyConflict::windowSwitch, false},
        {"Alt+Shift+Tab", HotkeySpec(48, option | shift), HotkeyConflict::windowSwitch, false},
        {"Ctrl+Tab", HotkeySpec(48, control), std::nullopt, false},
        {"Ctrl+Alt+T", HotkeySpec(17, control | option), HotkeyConflict::terminal, false},
        {"Ctrl+T", HotkeySpec(17, control), std::nullopt, false},
        {"Ctrl+Alt+Shift+T", HotkeySpec(17, control | option | shift), std::nullopt, false},
        {"A", HotkeySpec(keyA, {}), HotkeyConflict::plainKey, true},
        {"Shift-A", HotkeySpec(keyA, shift), HotkeyConflict::plainKey, true},
        {"Option-A", HotkeySpec(keyA, option), std::nullopt, false},
        {"Command-A", HotkeySpec(keyA, command), std::nullopt, false},
        {"F6", HotkeySpec::f6, std::nullopt, false},
        {"Shift-F6", HotkeySpec(97, shift), std::nullopt, false},
        {"F17 (code 64)", HotkeySpec(64, {}), std::nullopt, false},
        {"code 63 as a key", HotkeySpec(63, {}), HotkeyConflict::plainKey, true},
        {"Key10", HotkeySpec(10, {}), HotkeyConflict::plainKey, true},
        {"A with a bit outside the four", HotkeySpec(keyA, HotkeyModifiers(0x800000)), std::nullopt, false},
        {"neither key nor modifier", HotkeySpec(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.spec.conflict(), c.conflict) << c.label;
        EXPECT_EQ(c.spec.blocksTyping(), c.blocksTyping) << c.label;
    }
}

TEST(KeyNames, NamesAndFunctionKeys)
{
    // Digit codes are not in numeric order (22 is "6", 23 is "5"); any code without a name reads
    // as "Key" followed by its decimal number.
    const std::pair<std::uint16_t, std::string> names[] = {
        {0, "A"},
        {9, "V"},
        {46, "M"},
        {18, "1"},
        {22, "6"},
        {23, "5"},
        {29, "0"},
        {24, "="},
        {42, "\\"},
        {50, "`"},
        {36, "Enter"},
        {48, "Tab"},
        {49, "Space"},
        {51, "Backspace"},
        {53, "Esc"},
        {117, "Delete"},
        {121, "PgDn"},
        {126, "↑"},
        {122, "F1"},
        {97, "F6"},
        {64, "F17"},
        {90, "F20"},
        {10, "Key10"},
        {52, "Key52"},
        {127, "Key127"},
        {65535, "Key65535"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(KeyNames::name(code), name) << code;

    // The twenty codes that isFunctionKey must accept; the loop below checks every other code is
    // rejected.
    const std::set<std::uint16_t> functionCodes{
        122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90};
    int named = 0;
    // The counter is unsigned, not uint16_t: a 16-bit counter would always satisfy code <= 0xFFFF
    // and the loop would never end.
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        auto c = static_cast<std::uint16_t>(code);
        EXPECT_EQ(KeyNames::isFunctionKey(c), functionCodes.count(c) == 1) << code;
        // A code counts as named when its name differs from the fallback "Key<n>" form; exactly 81
        // of all 65536 codes do.
        if (KeyNames::name(c) != "Key" + std::to_string(code))
            ++named;
    }
    EXPECT_EQ(named, 81);
    EXPECT_EQ(KeyNames::space, 49);
    EXPECT_EQ(KeyNames::f6, 97);
    EXPECT_EQ(KeyNames::escape, 53);
    EXPECT_EQ(KeyNames::returnKey, 36);
    EXPECT_EQ(KeyNames::v, 9);
}

TEST(HotkeySpecJson, WritesOnlyPresentKeys)
{
    // modifiers is always written, even as 0; keyCode and modifierKey appear only when present.
    EXPECT_EQ(HotkeySpec::f6.toJson(), json::parse(R"({"keyCode":97,"modifiers":0})"));
    EXPECT_EQ(HotkeySpec::rightOption.toJson(), json::parse(R"({"modifierKey":"rightOption","modifiers":0})"));
    // Modifiers are written as the raw decimal value: option alone is 0x80000, which is 524288.
    EXPECT_EQ(HotkeySpec::optionSpace.toJson(), json::parse(R"({"keyCode":49,"modifiers":524288})"));
    EXPECT_EQ(HotkeySpec().toJson(), json::parse(R"({"modifiers":0})"));
    EXPECT_FALSE(HotkeySpec::f6.toJson().contains("modifierKey"));
}

TEST(HotkeySpecJson, RoundTrips)
{
    // odd fills all three fields at their extremes, including all 64 modifier bits, so the round
    // trip also checks that a full 64-bit integer survives dump and parse.
    HotkeySpec odd(ModifierKey::function);
    odd.keyCode = 65535;
    odd.modifiers = HotkeyModifiers(~0ull);
    for (const HotkeySpec& spec : {HotkeySpec::f6, HotkeySpec::rightOption, HotkeySpec::optionSpace, HotkeySpec(), odd})
        EXPECT_EQ(HotkeySpec::fromJson(json::parse(json::dump(spec.toJson()))), spec) << json::dump(spec.toJson());
}

TEST(HotkeySpecJson, ReadingIsStrict)
{
    // Accepted: absent or null optionals, unknown keys, bits outside the four, integral floats.
    EXPECT_EQ(HotkeySpec::fromJson(json::parse(R"({"modifierKey":null,"keyCode":97,"modifiers":0,"extra":[1]})")),
        HotkeySpec::f6);
    EXPECT_EQ(
        HotkeySpec::fromJson(json::parse(R"({"modifiers":18446744073709551615})")).modifiers.rawValue, UINT64_MAX);
    EXPECT_EQ(HotkeySpec::fromJson(json::parse(R"({"keyCode":49.0,"modifiers":524288.0})")), HotkeySpec::optionSpace);

    // Each text fails for one reason: modifiers missing or null, a modifier key name not in the
    // table or with different case, a number where a name belongs, a key code that is a string,
    // out of the 0–65535 range or fractional, modifiers negative, boolean or a string, or a top
    // level that is not an object.
    const char* unreadable[] = {
        R"({"keyCode":97})",
        R"({"keyCode":97,"modifiers":null})",
        R"({"modifierKey":"leftCommand","modifiers":0})",
        R"({"modifierKey":"RightOption","modifiers":0})",
        R"({"modifierKey":61,"modifiers":0})",
        R"({"keyCode":"97","modifiers":0})",
        R"({"keyCode":65536,"modifiers":0})",
        R"({"keyCode":-1,"modifiers":0})",
        R"({"keyCode":9.5,"modifiers":0})",
        R"({"keyCode":97,"modifiers":-1})",
        R"({"keyCode":97,"modifiers":true})",
        R"({"keyCode":97,"modifiers":"0"})",
        R"([97,0])",
        R"("F6")",
    };
    for (const char* text : unreadable)
        EXPECT_THROW(HotkeySpec::fromJson(json::parse(text)), OrvaneError) << text;
}
