/*
 * Table-driven tests for the pure text helpers of the status menu: cutting a dictation down to a
 * snippet, the time badge of a record, the menu character for a hotkey and the icon chosen for a
 * phase and health problem. Each row goes through one function and is compared with its expected
 * output, with the input streamed into the failure message so that a failing row can be told
 * apart.
 */
#include "app/menu/logic/MenuKeyEquivalent.h"
#include "app/menu/logic/MenuText.h"
#include "app/menu/logic/StatusIcon.h"

#include <gtest/gtest.h>

#include "core/common/TextServices.h"
#include "core/settings/KeyNames.h"

namespace orvane::menu {
namespace {

// Concatenates piece the given number of times; zero or a negative count gives an empty string.
std::string repeat(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(Snippet, CutsAtTheLastSpaceTrimsAndEndsWithAnEllipsis)
{
    // 40 letters, a space as the 41st character, then 19 more: 60 in all.
    const std::string spaceAt41 = repeat("ж", 40) + " " + repeat("щ", 19);
    struct Case {
        std::string text;
        std::string expected;
    };
    // spaceAt41 has 60 characters, and its first 48 contain a space at position 41, so the cut
    // falls there and 40 letters plus the ellipsis remain. In the quote row the first 48 are «, 43
    // letters, », a comma and a space; cutting at that space and trimming punctuation at both ends
    // leaves only the 43 letters.
    const std::vector<Case> cases{
        {repeat("а", 48), repeat("а", 48)},                 // exactly the limit: unchanged
        {repeat("a", 10) + "   ", repeat("a", 10) + "   "}, // short: not even trimmed
        {spaceAt41, repeat("ж", 40) + "…"},                 // back to the last space
        {repeat("б", 60), repeat("б", 48) + "…"},           // no space: the first 48
        {"одна\nдве", "одна две"},                          // line feeds become spaces
        {repeat("x", 30) + "\n" + repeat("y", 30), repeat("x", 30) + "…"},
        {"«" + repeat("в", 43) + "», " + repeat("г", 20), repeat("в", 43) + "…"}, // quotes are punctuation too
        {",,," + repeat("д", 50), repeat("д", 45) + "…"},                         // leading commas trimmed
        {repeat("e\u0301", 49), repeat("e\u0301", 48) + "…"},                     // characters, not code points
    };
    for (const auto& c : cases)
        EXPECT_EQ(snippet(c.text, 48), c.expected) << c.text;
}

TEST(Snippet, TheResultIsNeverLongerThanTheLimitAndTheEllipsis)
{
    // Each repeat has seven characters, so the first 48 are six whole repeats plus "слово,"; the
    // cut falls at the last space, and the comma left at the end is trimmed.
    const std::string text = repeat("слово, ", 30);
    const std::string cut = snippet(text, 48);
    // 49 allows the 48-character limit plus one grapheme for the ellipsis.
    EXPECT_LE(TextServices::graphemeCount(cut), 49u);
    EXPECT_TRUE(cut.ends_with("слово…")) << cut; // the comma before the cut is trimmed
}

TEST(MenuTime, TodayShowsTheTimeYesterdayAWordOlderTheDayAndMonth)
{
    // 2026-12-13 12:00:00 UTC.
    const Date noon = Dates::fromUnix(1797163200);
    struct Case {
        Date date;
        std::string zone;
        std::string expected;
    };
    // Badges are relative to noon: noon minus 12 hours is today's midnight and still shows a time,
    // one second earlier is yesterday, and yesterday's midnight is the earliest moment shown as
    // "вчера". In Tokyo, nine hours ahead, the moment one second before UTC midnight is 08:59 on
    // the same local day as now, so it shows a time.
    const std::vector<Case> cases{
        {noon - 3600 * 2 + 300, "UTC", "10:05"}, {noon - 12 * 3600, "UTC", "00:00"}, // midnight today
        {noon - 12 * 3600 - 1, "UTC", "вчера"},                                      // a second before it
        {noon - 36 * 3600, "UTC", "вчера"},                                          // yesterday's midnight
        {noon - 36 * 3600 - 1, "UTC", "11 дек."},                                    // the day before
        {noon - 86400 * 40, "UTC", "3 нояб."},
        {noon - 12 * 3600 - 1, "Asia/Tokyo", "08:59"}, // the same moment is today in Tokyo
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuTimes(c.zone).text(c.date, noon), c.expected) << c.zone << " " << c.date;
}

TEST(MenuKeyEquivalent, MapsKeysByTheirNames)
{
    using M = HotkeyModifiers;
    struct Case {
        HotkeySpec hotkey;
        std::optional<MenuShortcut> expected;
    };
    // A lone modifier such as rightOption, or an empty spec, gives no shortcut. Key code 500,
    // which has no proper key name, gives none either. Extra modifier bits such as 0x1 are
    // dropped, leaving only command.
    const std::vector<Case> cases{
        {HotkeySpec::f6, MenuShortcut{U'\uF709', {}}}, {HotkeySpec(122, {}), MenuShortcut{U'\uF704', {}}}, // F1
        {HotkeySpec(90, {}), MenuShortcut{U'\uF717', {}}},                                                 // F20
        {HotkeySpec::rightOption, std::nullopt}, {HotkeySpec(), std::nullopt},
        {HotkeySpec(40, M::control | M::shift), MenuShortcut{U'k', M::control | M::shift}},
        {HotkeySpec::optionSpace, MenuShortcut{U' ', M::option}},
        {HotkeySpec(36, M::command), MenuShortcut{U'\r', M::command}},
        {HotkeySpec(48, M::control), MenuShortcut{U'\t', M::control}},
        {HotkeySpec(51, M::control), MenuShortcut{U'\b', M::control}}, {HotkeySpec(53, {}), MenuShortcut{U'\x1B', {}}},
        {HotkeySpec(126, {}), MenuShortcut{U'\uF700', {}}}, {HotkeySpec(125, {}), MenuShortcut{U'\uF701', {}}},
        {HotkeySpec(123, {}), MenuShortcut{U'\uF702', {}}}, {HotkeySpec(124, {}), MenuShortcut{U'\uF703', {}}},
        {HotkeySpec(115, {}), MenuShortcut{U'\uF729', {}}}, {HotkeySpec(119, {}), MenuShortcut{U'\uF72B', {}}},
        {HotkeySpec(116, {}), MenuShortcut{U'\uF72C', {}}}, {HotkeySpec(121, {}), MenuShortcut{U'\uF72D', {}}},
        {HotkeySpec(18, M::command | M(0x1)), MenuShortcut{U'1', M::command}}, // other bits dropped
        {HotkeySpec(500, M::command), std::nullopt},                           // "Key500"
    };
    // The failure message names the key through KeyNames, or says "lone key" for a spec without a
    // key code.
    for (const auto& c : cases)
        EXPECT_EQ(menuKeyEquivalent(c.hotkey), c.expected)
            << (c.hotkey.keyCode ? KeyNames::name(*c.hotkey.keyCode) : "lone key");
}

TEST(StatusIcon, TheFirstMatchingStateDecides)
{
    using P = overlay::OverlayModel::Phase;
    const std::optional<std::string> problem = "Нет доступа: микрофон";
    struct Case {
        P phase;
        std::optional<std::string> problem;
        StatusIcon icon;
        std::string symbol;
    };
    // Rows follow the priority. Recording beats a health problem, and transcribing or processing
    // show busy even with a problem. Only after those does a problem decide the icon. The error
    // phase without a problem shows idle.
    const std::vector<Case> cases{
        {P::recording, problem, StatusIcon::recording, "waveform.circle.fill"},
        {P::transcribing, problem, StatusIcon::busy, "ellipsis.circle"},
        {P::processing, std::nullopt, StatusIcon::busy, "ellipsis.circle"},
        {P::hidden, problem, StatusIcon::problem, "mic.badge.xmark"},
        {P::error, problem, StatusIcon::problem, "mic.badge.xmark"},
        {P::hidden, std::nullopt, StatusIcon::idle, "mic"},
        {P::done, std::nullopt, StatusIcon::idle, "mic"},
        {P::notice, std::nullopt, StatusIcon::idle, "mic"},
        {P::error, std::nullopt, StatusIcon::idle, "mic"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusIcon(c.phase, c.problem), c.icon);
        EXPECT_EQ(symbolName(c.icon), c.symbol);
    }
}

} // namespace
} // namespace orvane::menu
