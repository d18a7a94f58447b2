/*
 * Drives the status menu controller inside the test process against a tray host on a private X
 * server and session bus, with a fake host that supplies state and records every action. A global
 * environment sets up the desktop, the bus and the host once before the QApplication exists, and
 * every test shares them. Each test fills the fake host, calls start() to build the controller and
 * wait for its item to register, then changes the host's phase, problem, records or the
 * application palette. It reads the result over D-Bus through the probe, or from the controller's
 * own QMenu and root-window screenshots, and saves pictures as artefacts.
 */
#include "app/menu/StatusIcons.h"
#include "app/menu/StatusMenuController.h"
#include "app/menu/logic/MenuText.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPalette>
#include <QMenu>
#include <QToolTip>
#include <QSystemTrayIcon>
#include <filesystem>
#include <gtest/gtest.h>

#include "FakeStatusMenuHost.h"
#include "app/tests/menu/tray/TrayProbe.h"
#include "app/tests/menu/tray/TrayTestBus.h"

namespace orvane::menu {
namespace {

using namespace std::chrono_literals;
using Phase = overlay::OverlayModel::Phase;

// Created in the environment's SetUp, shared by every test, and deleted in its TearDown.
orvane::test::HeadlessDesktop* theDesktop = nullptr;
test::TrayTestBus* theBus = nullptr;
QApplication* theApp = nullptr;

// The X server, the session bus and the tray host come up before the
// application: Qt asks once per process whether a tray host is there.
class TrayEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        theDesktop = new orvane::test::HeadlessDesktop();
        ::setenv("DISPLAY", theDesktop->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("XDG_CURRENT_DESKTOP");
        ::setenv("XDG_CONFIG_HOME", (theDesktop->folder() / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (theDesktop->folder() / "state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", theDesktop->folder().c_str(), 1);
        theBus = new test::TrayTestBus(*theDesktop);
        theBus->startHost();
        static int argc = 1;
        static char name[] = "orvane_status_menu_desktop_tests";
        static char* argv[] = {name, nullptr};
        theApp = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        // Deleted in the reverse order of creation: the application, then the bus, then the
        // desktop the bus was built on.
        delete theApp;
        delete theBus;
        delete theDesktop;
    }
};

// Registered during static initialisation, so gtest runs SetUp before any test.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new TrayEnvironment);

using test::MenuNode;
using test::pump;
using test::TrayProbe;
using test::waitUntil;

void saveArtefact(const QImage& image, const std::string& name)
{
    std::filesystem::create_directories(ORVANE_ARTEFACTS_DIR);
    image.save(QString::fromStdString(std::string(ORVANE_ARTEFACTS_DIR) + "/" + name));
}

class StatusMenuOnTray : public ::testing::Test {
protected:
    StatusMenuOnTray()
    {
        // Twelve records, newest first. Record i is dated 60 × i seconds before now, so record 0
        // is now and record 11 is 660 s earlier. Each text is long enough that its menu label gets
        // cut.
        for (int i = 0; i < 12; ++i) {
            HistoryRecord record;
            record.id = Uuid::random();
            record.finalText = "Диктовка номер " + std::to_string(i) + ", в которой больше сорока восьми знаков текста";
            record.date = Dates::now() - 60.0 * i;
            host.records.push_back(record);
        }
        // The model is marked not downloaded, and the menu test expects its item to be disabled.
        host.statuses.insert_or_assign(std::string(EngineID::whisperSmall), ModelManager::Status::notDownloaded());
        // Copies land in `copied` instead of any clipboard, so a click on a record can be checked.
        options.copyPlainText = [this](const std::string& text) { copied.push_back(text); };
        // The file chooser always answers with the same path, which the "transcribe" call then
        // carries.
        options.chooseFile = [] { return std::optional<std::string>("/tmp/voice.wav"); };
    }

    // The controller and the name its item got from the tray host.
    void start()
    {
        controller = std::make_unique<StatusMenuController>(host, options);
        ASSERT_TRUE(controller->trayAvailable());
        const auto line = theBus->waitForHost("item ", 60s);
        ASSERT_TRUE(line) << "the item never registered with the tray host";
        // The host's line reads "item <service> …". Its second word is the bus name the probe
        // talks to, and it is empty if the line has no second word.
        probe.service = QString::fromStdString(*line).split(' ').value(1);
    }

    // Opens the "Недавнее" submenu of the shown menu; null when there is none
    // or it never shows.
    QMenu* openRecent()
    {
        for (QAction* action : controller->menu()->actions())
            if (action->text() == "Недавнее") {
                controller->menu()->setActiveAction(action);
                // Making the action active opens its submenu. The result is null if the submenu is
                // not visible before waitUntil gives up.
                return waitUntil([&] { return action->menu()->isVisible(); }) ? action->menu() : nullptr;
            }
        return nullptr;
    }

    test::FakeStatusMenuHost host;
    StatusMenuController::Options options;
    std::vector<std::string> copied;
    TrayProbe probe{theBus->address()};
    // Built only in start(), so a test can change the host before the controller first reads it.
    std::unique_ptr<StatusMenuController> controller;
};

TEST_F(StatusMenuOnTray, TheIconFollowsTheStateWithoutTheMenuBeingOpened)
{
    start();
    EXPECT_TRUE(probe.waitForIcon(StatusIcon::idle));
    const auto pixmaps = probe.icon();
    ASSERT_FALSE(pixmaps.empty());
    saveArtefact(test::pictureOf(pixmaps.back()), "status-icon-idle.png");

    struct Step {
        Phase phase;
        std::optional<std::string> problem;
        StatusIcon icon;
        const char* picture;
    };
    // Problem, recording, busy and idle are each reached through the host's phase and problem. The
    // last step returns to idle and saves no picture.
    const std::vector<Step> steps{
        {Phase::recording, std::nullopt, StatusIcon::recording, "status-icon-recording.png"},
        {Phase::transcribing, std::nullopt, StatusIcon::busy, "status-icon-busy.png"},
        {Phase::hidden, "Нет доступа: микрофон", StatusIcon::problem, "status-icon-problem.png"},
        {Phase::hidden, std::nullopt, StatusIcon::idle, nullptr},
    };
    for (const auto& step : steps) {
        host.phase = step.phase;
        host.problem = step.problem;
        // Only the change notice reaches the controller; the icon must update without the menu
        // being opened.
        host.changed();
        EXPECT_TRUE(probe.waitForIcon(step.icon)) << symbolName(step.icon);
        // The controller's own icon must match what the tray host reads.
        EXPECT_EQ(controller->icon(), step.icon);
        if (step.picture)
            saveArtefact(test::pictureOf(probe.icon().back()), step.picture);
    }
    EXPECT_EQ(probe.property("org.kde.StatusNotifierItem", "ToolTip").isValid(), true);
}

// The mean lightness (0…255) of the icon's drawn pixels, over every size.
std::optional<int> inkLightness(const std::vector<test::IconPixmap>& pixmaps)
{
    long sum = 0;
    long count = 0;
    for (const auto& pixmap : pixmaps) {
        const QImage picture = test::pictureOf(pixmap);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const QColor c = picture.pixelColor(x, y); c.alpha() > 200) {
                    sum += c.lightness();
                    ++count;
                }
    }
    // A picture with no opaque pixel gives no lightness at all, rather than a division by zero.
    if (count == 0)
        return std::nullopt;
    return static_cast<int>(sum / count);
}

QPalette themed(QColor window, QColor text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

TEST_F(StatusMenuOnTray, TheIconFollowsTheLightOrDarkThemeOfThePanel)
{
    // Kept so the palette can be restored at the end, and later tests see the one they started
    // with.
    const QPalette before = QApplication::palette();
    start();
    ASSERT_TRUE(probe.waitForIcon(StatusIcon::idle));
    struct Theme {
        QPalette palette;
        bool darkInk;
        const char* picture;
    };
    // A light panel must yield dark ink (mean under 96), a dark panel light ink (over 160). A mean
    // between the two passes neither case.
    for (const Theme& theme : {Theme{themed(QColor(0xF2, 0xF2, 0xF2), Qt::black), true, "status-icon-light-panel.png"},
             Theme{themed(QColor(0x24, 0x24, 0x24), Qt::white), false, "status-icon-dark-panel.png"}}) {
        SCOPED_TRACE(theme.picture);
        QApplication::setPalette(theme.palette);
        const bool changed = waitUntil([&] {
            const auto lightness = inkLightness(probe.icon());
            return lightness && (theme.darkInk ? *lightness < 96 : *lightness > 160);
        });
        EXPECT_TRUE(changed) << "lightness " << inkLightness(probe.icon()).value_or(-1);
        saveArtefact(test::pictureOf(probe.icon().back()), theme.picture);
    }
    QApplication::setPalette(before);
}

TEST_F(StatusMenuOnTray, TheMenuIsBuiltAtEachOpeningAndItsItemsAct)
{
    start();
    MenuNode menu = probe.openMenu();
    ASSERT_FALSE(menu.children.empty());
    std::vector<QString> top;
    // Separators become "---", so each index matches the item's position in the exported menu.
    for (const auto& item : menu.children)
        top.push_back(item.isSeparator() ? QString("---") : item.label());
    ASSERT_GE(top.size(), 16u);
    // With no problem set on the host, the menu starts directly with the dictation item.
    EXPECT_EQ(top[0], "Начать диктовку");
    EXPECT_TRUE(top[2].startsWith("Модель: "));
    EXPECT_TRUE(top[3].startsWith("Режим: "));
    EXPECT_TRUE(top[4].startsWith("Язык: "));
    EXPECT_EQ(top[6], "Недавнее");
    EXPECT_EQ(top.back(), "Выйти из Orvane");

    const MenuNode* recent = menu.find("Недавнее");
    ASSERT_NE(recent, nullptr);
    // The "children-display" property is how the exported menu marks an item that opens a submenu.
    EXPECT_EQ(recent->properties.value("children-display").toString(), "submenu");
    ASSERT_EQ(recent->children.size(), 12u);
    // Record 0 is the newest. Its label is cut and ends in an ellipsis.
    EXPECT_TRUE(recent->children[0].label().startsWith("Диктовка номер 0, в которой больше сорока…"))
        << recent->children[0].label().toStdString();
    const MenuNode* small = menu.find(QString::fromStdString(EngineCatalog::info(EngineID::whisperSmall)->name));
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(small->enabled());
    // At least one record exists, so pasting the last one again is allowed.
    EXPECT_TRUE(menu.find("Вставить последнее ещё раз")->enabled());

    // The time of the record stands in the shortcut column (after a tab).
    EXPECT_TRUE(recent->children[0].label().endsWith(
        "\t" + QString::fromStdString(MenuTimes().text(host.records[0].date, Dates::now()))));
    probe.click(recent->children[0]);
    // A click on a record copies its full text, not the cut label.
    EXPECT_EQ(copied, std::vector<std::string>{host.records[0].finalText});
    probe.click(*menu.find("Начать диктовку"));
    probe.click(*menu.find("Распознать аудиофайл"));
    probe.click(*menu.find("Настройки"));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"start", "transcribe /tmp/voice.wav", "settings"}));

    // The next opening shows the state of that moment.
    host.phase = Phase::recording;
    host.records.clear();
    menu = probe.openMenu();
    EXPECT_EQ(menu.children.at(0).label(), "Остановить запись");
    EXPECT_EQ(menu.find("Недавнее")->children.at(0).label(), "Здесь появятся последние диктовки");
    EXPECT_FALSE(menu.find("Здесь появятся")->enabled());
    EXPECT_FALSE(menu.find("Вставить последнее ещё раз")->enabled());
    // The host's state is set to recording before the first item is clicked, and that click is
    // expected to record "stop".
    host.state = DictationState::recording;
    probe.click(menu.children.at(0));
    EXPECT_EQ(host.calls.back(), "stop");
}

TEST_F(StatusMenuOnTray, ClickingTheIconShowsTheMenuOnScreen)
{
    start();
    probe.activate(1000, 40);
    // Activating the icon opens the controller's own QMenu, not the exported one.
    ASSERT_TRUE(waitUntil([&] { return controller->menu()->isVisible(); }));
    // The menu is drawn where it says it is, not the empty black of the root
    // window, once its drawing has reached the server.
    const auto picture = theDesktop->folder() / "screen.png";
    const QRect shown = controller->menu()->geometry();
    QImage screen;
    const bool drawn = waitUntil([&] {
        if (theDesktop->run({"import", "-window", "root", picture.string()}) != 0)
            return false;
        screen = QImage(QString::fromStdString(picture.string()));
        // The root window is black where nothing is drawn, so a non-black pixel at the menu's
        // centre means its drawing reached the server.
        return !screen.isNull() && screen.pixelColor(shown.center()) != QColor(Qt::black);
    });
    ASSERT_FALSE(screen.isNull());
    saveArtefact(screen, "status-menu-open.png");
    EXPECT_TRUE(drawn) << "the menu at " << shown.x() << "," << shown.y() << " is not on the screen";

    // The recent records, with their times, in the submenu.
    QMenu* recent = openRecent();
    ASSERT_NE(recent, nullptr);
    // Gives the submenu time to draw before the screenshot.
    pump(300ms);
    ASSERT_EQ(theDesktop->run({"import", "-window", "root", picture.string()}), 0);
    saveArtefact(QImage(QString::fromStdString(picture.string())), "status-menu-recent.png");
    recent->hide();
    // Both menus are hidden, so nothing stays open once the test ends.
    controller->menu()->hide();
}

// The menu the application shows itself (the icon clicked): a record's tool
// tip, its whole text, shows when the pointer rests on it, and an item
// without one shows none. A menu exported to the tray host has no tool tips.
TEST_F(StatusMenuOnTray, APointerRestingOnARecordShowsItsWholeText)
{
    // A two-line text that is longer than any label, so only the tool tip can show all of it.
    host.records[0].finalText = "Первая строка диктовки\nи вторая, в которой больше сорока восьми знаков текста";
    start();
    probe.activate(1000, 40);
    ASSERT_TRUE(waitUntil([&] { return controller->menu()->isVisible(); }));
    QMenu* records = openRecent();
    ASSERT_NE(records, nullptr);
    const QList<QAction*> items = records->actions();
    ASSERT_GE(items.size(), 3);

    // Rests the pointer on the centre of the first record, which makes Qt ask for its tool tip.
    QCursor::setPos(records->mapToGlobal(records->actionGeometry(items.front()).center()));
    const QString whole = "Нажми, чтобы скопировать:\n" + QString::fromStdString(host.records[0].finalText);
    const bool shown = waitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == whole; });
    pump(300ms);
    const auto picture = theDesktop->folder() / "screen.png";
    ASSERT_EQ(theDesktop->run({"import", "-window", "root", picture.string()}), 0);
    saveArtefact(QImage(QString::fromStdString(picture.string())), "status-menu-record-tooltip.png");
    EXPECT_TRUE(shown) << "the tool tip shows \"" << QToolTip::text().toStdString() << "\"";

    // "Вся история…" has no tool tip: asking for one over it shows none.
    QAction* all = items.back();
    ASSERT_TRUE(all->text().startsWith("Вся история"));
    const QPoint over = records->actionGeometry(all).center();
    // A tool-tip request is sent straight to the menu at the last item's centre, with no need to
    // move the pointer.
    QHelpEvent ask(QEvent::ToolTip, over, records->mapToGlobal(over));
    QApplication::sendEvent(records, &ask);
    // Any tool tip still visible from the record must close, and none may open for this item.
    EXPECT_TRUE(waitUntil([] { return !QToolTip::isVisible(); })) << QToolTip::text().toStdString();
    controller->menu()->hide();
}

} // namespace
} // namespace orvane::menu
