// The language menu: the toggle rule and what the menu shows for a choice.

#include <gtest/gtest.h>

#include "app/settings/modes/logic/LanguageMenu.h"

namespace orvane::modes {
namespace {

using Codes = std::vector<std::string>;

// Each case gives the clicked code, the current set, whether several languages are allowed, and
// the expected set. With several allowed, a click appends a missing code ("en" on {"ru"} gives
// {"ru", "en"}) or removes a present one, even down to an empty set. With several not allowed,
// every case here ends with just the clicked code, even when it was already the only one.
TEST(LanguageMenu, ToggleRule)
{
    struct Case {
        std::string code;
        Codes set;
        bool several;
        Codes result;
    };
    const std::vector<Case> cases{
        {"en", {"ru"}, true, {"ru", "en"}},
        {"ru", {"ru", "en"}, true, {"en"}},
        {"ru", {"ru"}, true, {}},
        {"en", {"de", "en", "fr"}, true, {"de", "fr"}},
        {"en", {}, true, {"en"}},
        {"en", {"ru"}, false, {"en"}},
        {"ru", {"ru"}, false, {"ru"}},
        {"ru", {"ru", "en"}, false, {"ru"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageMenu::toggled(c.code, LanguageSet(c.set), c.several).codes, c.result)
            << c.code << " several=" << c.several;
}

TEST(LanguageMenu, DetectingEngineOffersAutoFirstAndChecksTheShownChoice)
{
    const LanguageSupport support{{"ru", "en", "xx"}, true, true, LanguageSupport::SeveralBecomes::first};
    const LanguageMenu menu = LanguageMenu::of(LanguageSet({"en", "ru"}), support);
    // The label joins the names with " + " in the set's order ("en" then "ru"). The items follow
    // the support list's order, after an "Авто" item that carries the empty code. The code "xx"
    // has no name, so its item shows the code itself.
    EXPECT_EQ(menu.label, "Английский + Русский");
    EXPECT_TRUE(menu.several);
    const std::vector<LanguageMenuItem> items{
        {"", "Авто", false}, {"ru", "Русский", true}, {"en", "Английский", true}, {"xx", "xx", false}};
    EXPECT_EQ(menu.items, items);
    // Picking the empty code clears the set. Picking "xx" while several are allowed appends it
    // after the two stored codes.
    EXPECT_EQ(menu.picked("").codes, Codes{});
    EXPECT_EQ(menu.picked("xx").codes, (Codes{"en", "ru", "xx"}));
}

TEST(LanguageMenu, EngineThatCannotDetectShowsItsPreferredLanguageForAnEmptyChoice)
{
    const LanguageSupport support{{"de", "en"}, false, false, LanguageSupport::SeveralBecomes::first};
    const LanguageMenu menu = LanguageMenu::of(LanguageSet::automatic(), support);
    // An engine that cannot detect gets no empty-code item, so only its two languages are listed,
    // and an automatic set is shown as the preferred language alone.
    ASSERT_EQ(menu.items.size(), 2u) << "no Авто item";
    EXPECT_EQ(menu.shown.codes, Codes{support.preferred()});
    for (const auto& item : menu.items)
        EXPECT_EQ(item.checked, item.code == support.preferred()) << item.code;
    // Picking the one shown language again keeps it instead of toggling it off into an empty set.
    EXPECT_EQ(menu.picked(support.preferred()).codes, Codes{support.preferred()}) << "same one-code set again";
}

} // namespace
} // namespace orvane::modes
