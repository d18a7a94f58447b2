// The modes page on the private desktop, driven like a user's hands and a
// screen reader: a new mode gets its own hotkey F8 and an application rule
// for the target through the settings window; a dictation started with F8
// is stored with that mode, and with automatic choice on, F6 in the target
// dictates in the rule's mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/settings/helpers/RunningApps.h"
#include "platform/linux/XdgInstalledApplications.h"
#include "platform/x11/X11RunningWindows.h"
#include "tests/e2e/AccessibleTree.h"
#include "tests/e2e/DictationFixture.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace orvane::e2e {
namespace {

// X key code (evdev) of F8.
constexpr unsigned xF8 = 74, xReturn = 36, xSpace = 65;
const std::string modeName = "Новый режим";

bool anyNamed(const std::vector<AccessibleNode>& nodes, const std::function<bool(const std::string&)>& wanted)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleNode& node) { return wanted(node.name); });
}

class ModesPageTest : public DictationFixture {
protected:
    void tap(unsigned key)
    {
        desktop().key(key, true);
        desktop().key(key, false);
    }
    bool waitForName(const std::function<bool(const std::string&)>& wanted, double seconds = 60)
    {
        return AccessibleTree::waitFor(app->pid(), [&](const auto& nodes) { return anyNamed(nodes, wanted); }, seconds);
    }
    bool waitForName(const std::string& prefix, double seconds = 60)
    {
        return waitForName([&](const std::string& name) { return name.rfind(prefix, 0) == 0; }, seconds);
    }
    // Presses a control as a screen reader does, or, with a key, focuses it
    // and presses the key (the kit's controls do not take a screen reader's
    // press), and waits for the effect.
    bool activate(const std::string& role, const std::string& name,
        const std::function<bool(const std::string&)>& effect, std::optional<unsigned> key = std::nullopt)
    {
        const pid_t pid = app->pid();
        if (key) {
            if (!AccessibleTree::focus(pid, role, name))
                return false;
            tap(*key);
        } else if (!AccessibleTree::press(pid, role, name)) {
            return false;
        }
        return waitForName(effect, 60);
    }
    bool activate(const std::string& role, const std::string& name, const std::string& effectPrefix,
        std::optional<unsigned> key = std::nullopt)
    {
        return activate(role, name, [&](const std::string& n) { return n.rfind(effectPrefix, 0) == 0; }, key);
    }
    // Turns the mouse wheel down over the page, a notch at a time, until an
    // element below the window's edge shows.
    bool scrollUntilShown(const std::string& role, const std::string& name)
    {
        const pid_t pid = app->pid();
        const auto anchor = AccessibleTree::find(pid, "page tab", "Режимы диктовки");
        if (!anchor)
            return false;
        Display* display = XOpenDisplay(desktop().display().c_str());
        if (!display)
            return false;
        // Over the page, right of the sidebar's tab.
        XTestFakeMotionEvent(display, -1, anchor->x + anchor->width + 200, anchor->y, 0);
        bool shownNow = AccessibleTree::find(pid, role, name).has_value();
        for (int notch = 0; notch < 60 && !shownNow; ++notch) {
            XTestFakeMotionEvent(display, -1, anchor->x + anchor->width + 200, anchor->y, 0);
            XTestFakeButtonEvent(display, 5, True, 0);
            XTestFakeButtonEvent(display, 5, False, 0);
            XFlush(display);
            shownNow = AccessibleTree::waitFor(pid, [&](const auto& nodes) {
                return std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleNode& n) {
                    return n.role == role && n.name.rfind(name, 0) == 0;
                });
            }, 0.25);
        }
        XCloseDisplay(display);
        return shownNow;
    }
    // What a screen reader sees of the application now, for a failure's message.
    std::string shown()
    {
        std::string text;
        for (const auto& node : AccessibleTree::elements(app->pid()))
            text += node.role + " «" + node.name + "»\n";
        return text;
    }
    // The name the add-application menu gives the target, as the settings list it.
    static std::string targetName()
    {
        const std::string id = targetAppID();
        X11RunningWindows windows;
        XdgInstalledApplications installed;
        for (const auto& app : settings::runningApps(windows, installed))
            if (app.bundleID == id)
                return app.name;
        return {};
    }
    // A dictation with a held key into the target's line field, and its record.
    std::optional<HistoryRecord> dictateWith(unsigned key)
    {
        EXPECT_TRUE(desktop().focusTarget("line"));
        desktop().tellTarget("clear");
        EXPECT_TRUE(desktop().waitForTargetLine("cleared", 60));
        const std::size_t before = recordCount();
        desktop().key(key, true);
        EXPECT_TRUE(recorderListens()) << "the key did not start a dictation";
        speakAndRest();
        desktop().key(key, false);
        EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");
        if (!test::waitUntil(60, [&] { return recordCount() > before; }))
            return std::nullopt;
        return recordOfTheSentence();
    }
};

TEST_F(ModesPageTest, OwnHotkeyAndApplicationRuleMadeOnThePageChooseTheMode)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    settings.modes.autoByApp = true;
    launch(settings);
    const pid_t pid = app->pid();
    const std::string target = targetName();
    ASSERT_FALSE(target.empty()) << "the target is not among the running applications";

    // A second start opens the settings; the modes page from its sidebar.
    EXPECT_EQ(app->runAgain({}), 0);
    ASSERT_TRUE(AccessibleTree::waitFor(pid, [](const auto& nodes) {
        return std::any_of(nodes.begin(), nodes.end(),
            [](const AccessibleNode& n) { return n.role == "page tab" && n.name == "Режимы диктовки"; });
    }, 60)) << "no settings window";
    ASSERT_TRUE(activate("page tab", "Режимы диктовки", "Добавить режим", xReturn))
        << "the modes page did not show:\n" << shown();

    // A new mode, open at once, gets F8 through its hotkey field.
    ASSERT_TRUE(activate("push button", "Добавить режим", "Клавиша режима " + modeName))
        << "the new mode's card has no hotkey field:\n" << shown();
    ASSERT_TRUE(activate("push button", "Клавиша режима " + modeName,
        [](const std::string& n) { return n.find("Нажми сочетание") != std::string::npos; }, xSpace))
        << "the field did not start recording:\n" << shown();
    tap(xF8);
    ASSERT_TRUE(waitForName([](const std::string& n) { return n == "Клавиша режима " + modeName + ": F8"; }))
        << "F8 was not recorded:\n" << shown();
    screenshot("mode-with-f8");

    // The target is added from the running applications, and its rule given
    // the new mode (the rules card lies below the modes: the page is scrolled).
    ASSERT_TRUE(scrollUntilShown("push button", "Добавить приложение")) << shown();
    ASSERT_TRUE(activate("push button", "Добавить приложение", [&](const std::string& n) { return n == target; }))
        << "the target is not in the add menu:\n" << shown();
    // The menu closes; the new row stands at the end of the table, below the window's edge.
    const auto menuClosed = [&](double seconds) {
        return AccessibleTree::waitFor(pid, [&](const auto& nodes) {
            return !anyNamed(nodes, [&](const std::string& n) { return n == target; });
        }, seconds);
    };
    ASSERT_TRUE(AccessibleTree::focus(pid, "menu item", target)) << shown();
    tap(xReturn);
    ASSERT_TRUE(menuClosed(60)) << "the add menu stayed open:\n" << shown();
    ASSERT_TRUE(scrollUntilShown("push button", target + ": ")) << shown();
    ASSERT_TRUE(activate("push button", target + ": ", [](const std::string& n) { return n == modeName; }, xSpace))
        << "the rule's menu of modes did not open:\n" << shown();
    ASSERT_TRUE(activate("menu item", modeName, target + ": " + modeName, xReturn))
        << "the rule did not take the new mode:\n" << shown();
    screenshot("rule-for-the-target");

    // F8 dictates in the new mode.
    const auto byF8 = dictateWith(xF8);
    ASSERT_TRUE(byF8) << "no record of the F8 dictation";
    EXPECT_EQ(byF8->modeName, modeName);

    // With automatic choice on, the main hotkey in the target dictates in the rule's mode.
    const auto byF6 = dictateWith(xF6);
    ASSERT_TRUE(byF6) << "no record of the F6 dictation";
    EXPECT_EQ(byF6->modeName, modeName) << "the rule's mode was not used";
}

} // namespace
} // namespace orvane::e2e
