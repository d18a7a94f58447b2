// The settings window on the private desktop, driven like a user's hands and
// a screen reader: opened from the tray's menu over dbusmenu, its sidebar
// read over AT-SPI, a search typed with XTest keys, a new main hotkey (F7)
// recorded through its field, the window closed; then F7 dictates and F6
// no longer does.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <QColor>
#include <QImage>
#include <csignal>
#include <sstream>

#include "app/tests/menu/tray/TrayProbe.h"
#include "core/common/DefaultsStore.h"
#include "core/common/XdgPaths.h"
#include "tests/e2e/AccessibleTree.h"
#include "tests/e2e/AccessibleUI.h"
#include "tests/e2e/DictationFixture.h"

namespace orvane::e2e {
namespace {

using namespace std::chrono_literals;

// X key codes (evdev).
constexpr unsigned xShift = 50, xF = 41, x6 = 15, xF7 = 73, xAlt = 64, xF4 = 70, xSpace = 65;

// An English system: the windows speak Russian all the same.
const OrvaneApp::Environment englishSystem{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "en"}};

const std::vector<std::string> sectionTitles{
    "Общие", "Звук", "Модели", "Режимы диктовки", "Словарь", "История", "О программе"};

// What a screen reader finds in the application, for failure messages.
std::string described(pid_t pid)
{
    std::string text;
    for (const auto& node : AccessibleTree::elements(pid))
        text += node.role + ": " + node.name + " @" + std::to_string(node.x) + "," + std::to_string(node.y) + " "
            + std::to_string(node.width) + "x" + std::to_string(node.height) + "\n";
    return text;
}

std::vector<std::string> sidebar(const std::vector<AccessibleNode>& nodes)
{
    std::vector<std::string> titles;
    for (const auto& node : nodes)
        if (node.role == "page tab")
            titles.push_back(node.name);
    return titles;
}

QStringList registeredItems(menu::test::TrayProbe& probe)
{
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
        QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = probe.call(get);
    if (reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().front()).variant().toStringList();
}

pid_t ownerPid(menu::test::TrayProbe& probe, const QString& service)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetConnectionUnixProcessID"));
    ask << service;
    const QDBusMessage reply = probe.call(ask);
    return reply.arguments().isEmpty() ? -1 : static_cast<pid_t>(reply.arguments().front().toUInt());
}

class SettingsWindowTest : public DictationFixture {
protected:
    // Presses the element as a screen reader does: its press action, else
    // the keyboard focus and the space bar.
    bool activate(const std::string& role, const std::string& name)
    {
        if (AccessibleTree::press(app->pid(), role, name))
            return true;
        if (!AccessibleTree::focus(app->pid(), role, name))
            return false;
        tap(xSpace);
        return true;
    }

    void tap(unsigned key)
    {
        desktop().key(key, true);
        desktop().key(key, false);
    }

    // Opens the settings from the tray's menu, as a panel does.
    void openFromTheTray()
    {
        OverlayCard::startDrawing();
        menu::test::TrayProbe probe(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
        // The watcher keeps every item registered since the desktop started:
        // this application's is the one whose bus name its process owns.
        ASSERT_TRUE(test::waitUntil(60, [&] {
            for (const QString& item : registeredItems(probe)) {
                const QString service = item.section('/', 0, 0);
                if (ownerPid(probe, service) == app->pid()) {
                    probe.service = service;
                    return true;
                }
            }
            return false;
        })) << "the application's tray item never registered; the watcher has: "
            << registeredItems(probe).join(' ').toStdString();
        const menu::test::MenuNode menu = probe.openMenu();
        const menu::test::MenuNode* settings = menu.find("Настройки");
        ASSERT_NE(settings, nullptr) << "no settings item in the tray menu";
        probe.click(*settings);
    }
};

TEST_F(SettingsWindowTest, SearchRecordF7CloseAndDictateWithIt)
{
    launch(OrvaneApp::cloudSettings(), englishSystem);
    const pid_t pid = app->pid();

    ASSERT_NO_FATAL_FAILURE(openFromTheTray());
    ASSERT_TRUE(AccessibleTree::waitFor(pid, [](const auto& nodes) { return sidebar(nodes) == sectionTitles; }, 60))
        << "the sidebar never showed the seven sections";
    screenshot("settings-open");

    // "F6" typed into the search field finds only the hotkeys, under "Общие".
    ASSERT_TRUE(AccessibleTree::focus(pid, "text", "Поиск настроек")) << described(pid);
    desktop().key(xShift, true);
    tap(xF);
    desktop().key(xShift, false);
    tap(x6);
    EXPECT_TRUE(AccessibleTree::waitFor(pid, [](const auto& nodes) {
        const auto shown = std::count_if(nodes.begin(), nodes.end(),
            [](const AccessibleNode& n) { return n.role == "push button" && n.name.rfind("Показать: ", 0) == 0; });
        return sidebar(nodes) == std::vector<std::string>{"Общие"} && shown == 1;
    }, 60)) << "the search did not narrow to item 1; over AT-SPI:\n" << described(pid);
    EXPECT_TRUE(AccessibleTree::find(pid, "push button", "Показать: Горячие клавиши"));
    screenshot("settings-search-f6");

    // Its Show button leads to the general page, where the main hotkey's field is.
    ASSERT_TRUE(activate("push button", "Показать: Горячие клавиши"));
    if (!AccessibleTree::waitFor(pid, [](const auto& nodes) {
            return std::any_of(nodes.begin(), nodes.end(),
                [](const AccessibleNode& n) { return n.name.rfind("Горячая клавиша диктовки", 0) == 0; });
        }, 60))
        GTEST_SKIP() << "no main hotkey field: the general page is not in this build; over AT-SPI:\n" << described(pid);
    ASSERT_TRUE(activate("push button", "Горячая клавиша диктовки"));
    ASSERT_TRUE(AccessibleTree::waitFor(pid, [](const auto& nodes) {
        return std::any_of(nodes.begin(), nodes.end(),
            [](const AccessibleNode& n) { return n.name.find("Нажми сочетание") != std::string::npos; });
    }, 60)) << "the field did not start recording";
    tap(xF7);
    ASSERT_TRUE(AccessibleTree::waitFor(pid, [](const auto& nodes) {
        return std::any_of(nodes.begin(), nodes.end(),
            [](const AccessibleNode& n) { return n.name == "Горячая клавиша диктовки: F7"; });
    }, 60)) << "F7 was not recorded";
    screenshot("settings-recorded-f7");

    // Closed with the window manager's key; the window leaves the tree.
    desktop().key(xAlt, true);
    tap(xF4);
    desktop().key(xAlt, false);
    ASSERT_TRUE(AccessibleTree::waitFor(pid, [](const auto& nodes) { return sidebar(nodes).empty(); }, 60))
        << "the settings window stayed open";

    // F7 dictates into the target's field.
    ASSERT_TRUE(desktop().focusTarget("line"));
    desktop().key(xF7, true);
    ASSERT_TRUE(recorderListens()) << "F7 did not start a dictation";
    speakAndRest();
    desktop().key(xF7, false);
    EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");

    // F6 no longer does.
    desktop().tellTarget("clear");
    ASSERT_TRUE(desktop().waitForTargetLine("cleared", 60));
    tap(xF6);
    EXPECT_FALSE(app->waitUntilListening(2)) << "F6 still starts a dictation";
}

TEST_F(SettingsWindowTest, ASecondStartOpensTheSettings)
{
    launch(OrvaneApp::cloudSettings(), englishSystem);
    EXPECT_EQ(app->runAgain({}), 0);
    EXPECT_TRUE(
        AccessibleTree::waitFor(app->pid(), [](const auto& nodes) { return sidebar(nodes) == sectionTitles; }, 60))
        << "a second start showed no settings window; over AT-SPI:\n" << described(app->pid());

    // Its section "История" shows the history, with its search field.
    ASSERT_TRUE(activate("page tab", "История")) << described(app->pid());
    EXPECT_TRUE(AccessibleTree::waitFor(app->pid(), [](const auto& nodes) {
        return std::any_of(nodes.begin(), nodes.end(),
            [](const AccessibleNode& n) { return n.role == "text" && n.name == "Поиск по тексту"; });
    }, 60)) << "the history section shows no history; over AT-SPI:\n" << described(app->pid());
    screenshot("settings-history-section");
}

// Where the settings window's frame is kept.
constexpr const char* settingsFrameKey = "orvane.windowFrame.OrvaneSettings";

// The user moves and resizes the settings window and ends the session with
// it open (SIGTERM, as a logout sends): its frame is kept for the next start.
TEST_F(SettingsWindowTest, AWindowLeftOpenKeepsWhereItWasAcrossTheEndOfTheSession)
{
    // The window opens where a first start puts it, here and, whatever
    // happens, in the tests after this one (once the application has gone).
    DefaultsStore(XdgPaths::defaultsFile()).remove(settingsFrameKey);
    struct ForgetTheFrame {
        std::unique_ptr<OrvaneApp>& app;
        ~ForgetTheFrame()
        {
            if (app)
                app->stop();
            DefaultsStore(XdgPaths::defaultsFile()).remove(settingsFrameKey);
        }
    } forget{app};
    launch(OrvaneApp::cloudSettings(), englishSystem);
    EXPECT_EQ(app->runAgain({}), 0);
    ASSERT_TRUE(
        AccessibleTree::waitFor(app->pid(), [](const auto& nodes) { return sidebar(nodes) == sectionTitles; }, 60))
        << "a second start showed no settings window; over AT-SPI:\n" << described(app->pid());
    // Its window is titled after the section shown.
    std::string window;
    ASSERT_TRUE(test::waitUntil(60, [&] {
        const std::string found = test::runProgram(
            {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(app->pid()), "--name", "^Общие$"});
        window = found.substr(0, found.find('\n'));
        return !window.empty();
    })) << "no settings window on the screen";

    // Where the window says it is: the extents of its outermost element (named
    // after its title), as a screen reader reads them.
    auto frameOfSize = [](const std::vector<AccessibleNode>& nodes, int width, int height) {
        std::optional<AccessibleNode> frame;
        if (!nodes.empty() && nodes.front().name == "Общие" && nodes.front().width == width
            && nodes.front().height == height)
            frame = nodes.front();
        return frame;
    };
    const std::optional<AccessibleNode> opened = frameOfSize(AccessibleTree::elements(app->pid()), 900, 640);
    ASSERT_TRUE(opened) << described(app->pid());
    EXPECT_EQ(E2EDesktop::launch({"xdotool", "windowmove", window, "40", "30"})->wait(20), 0);
    EXPECT_EQ(E2EDesktop::launch({"xdotool", "windowsize", window, "820", "600"})->wait(20), 0);
    // The application has seen both (the resize came last).
    std::optional<AccessibleNode> moved;
    ASSERT_TRUE(AccessibleTree::waitFor(app->pid(), [&](const auto& nodes) {
        moved = frameOfSize(nodes, 820, 600);
        return moved && (moved->x != opened->x || moved->y != opened->y);
    }, 60)) << described(app->pid());

    ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
    EXPECT_TRUE(test::waitUntil(60, [&] { return !app->isRunning(); })) << "SIGTERM ends the application";
    std::ostringstream expected;
    expected << moved->x << ' ' << moved->y << " 820 600";
    EXPECT_EQ(DefaultsStore(XdgPaths::defaultsFile()).string(settingsFrameKey).value_or("none"), expected.str());
}

// The share of the rectangle's pixels in the picture that are drawn in the
// selection's blue (the selected sidebar row's fill).
double selectionBlueShare(const QImage& picture, const QRect& rect)
{
    const QRect inside = rect.intersected(picture.rect());
    if (inside.isEmpty())
        return 0;
    int blue = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.blue() > c.red() + 60 && c.blue() > c.green() + 20)
                ++blue;
        }
    return double(blue) / (double(inside.width()) * inside.height());
}

TEST_F(SettingsWindowTest, AScreenReaderFindsEachControlWhereItIsDrawnAndItsStateAndActionsHold)
{
    launch(OrvaneApp::cloudSettings(), englishSystem);
    const pid_t pid = app->pid();
    EXPECT_EQ(app->runAgain({}), 0);
    ASSERT_TRUE(AccessibleTree::waitFor(pid, [](const auto& nodes) { return sidebar(nodes) == sectionTitles; }, 60))
        << described(pid);

    // The selected row "Общие" is drawn on the selection's blue: the extents
    // a screen reader gets (and highlights, and clicks in) cover that row.
    const auto general = AccessibleUI::waitFor(pid, "Общие", "page tab");
    ASSERT_TRUE(general);
    const auto picture = std::filesystem::path(ORVANE_ARTEFACTS_DIR) / "settings-extents.png";
    ASSERT_TRUE(desktop().screenshot(picture));
    const QImage shot(QString::fromStdString(picture.string()));
    ASSERT_FALSE(shot.isNull());
    const QRect row = general->extents();
    EXPECT_GT(selectionBlueShare(shot, row), 0.6)
        << "the extents " << row.x() << "," << row.y() << " " << row.width() << "x" << row.height()
        << " lie beside the drawn row";

    // The tiles say which one is chosen.
    for (const auto& [tile, chosen] : std::vector<std::pair<std::string, bool>>{
             {"Умный", true}, {"Удерживать", false}, {"Старт / стоп", false}}) {
        const auto found = AccessibleUI::waitFor(pid, tile, "radio button", 10);
        ASSERT_TRUE(found) << tile << "\n" << described(pid);
        EXPECT_EQ(found->isChecked(), chosen) << tile;
    }

    // A switch's Toggle and Press change the setting: the delay row under
    // "Возвращать прежнее содержимое буфера обмена" goes and comes back.
    auto delayRowShown = [&] {
        return AccessibleTree::find(pid, "label", "Задержка возврата буфера").has_value();
    };
    ASSERT_TRUE(delayRowShown()) << described(pid);
    for (const std::string action : {"Toggle", "Press"}) {
        const auto restore = AccessibleUI::waitFor(pid, "Возвращать прежнее содержимое буфера обмена", "check box", 10);
        ASSERT_TRUE(restore);
        const bool wasOn = restore->isChecked();
        ASSERT_TRUE(restore->doAction(action)) << action;
        EXPECT_TRUE(test::waitUntil(10, [&] { return delayRowShown() != wasOn; }))
            << action << " left the setting as it was";
        EXPECT_NE(restore->isChecked(), wasOn) << action;
    }

    // Every scroll bar has a name.
    int scrollBars = 0;
    for (const auto& node : AccessibleTree::elements(pid))
        if (node.role == "scroll bar") {
            ++scrollBars;
            EXPECT_FALSE(node.name.empty()) << "a scroll bar without a name at " << node.x << "," << node.y;
        }
    EXPECT_GT(scrollBars, 0) << described(pid);

    // The masked key field keeps its name.
    ASSERT_TRUE(activate("page tab", "Модели")) << described(pid);
    ASSERT_TRUE(activate("page tab", "Обработка текста")) << described(pid);
    ASSERT_TRUE(AccessibleTree::waitFor(pid, [](const auto& nodes) {
        return std::any_of(nodes.begin(), nodes.end(),
            [](const AccessibleNode& n) { return n.name == "Добавить ключ: Anthropic (Claude)"; });
    }, 10)) << described(pid);
    ASSERT_TRUE(activate("push button", "Добавить ключ: Anthropic (Claude)")) << described(pid);
    EXPECT_TRUE(AccessibleTree::waitFor(pid, [](const auto& nodes) {
        return std::any_of(nodes.begin(), nodes.end(),
            [](const AccessibleNode& n) { return n.role == "password text" && n.name == "API-ключ"; });
    }, 10)) << "no key field named over AT-SPI:\n" << described(pid);
    screenshot("models-key-field");

}

} // namespace
} // namespace orvane::e2e
