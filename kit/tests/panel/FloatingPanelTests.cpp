#include "kit/panel/ClickThroughHostingView.h"
#include "kit/panel/FloatingPanel.h"
#include "kit/tests/support/DesktopFixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace orvane::kit {
namespace {

using namespace std::chrono_literals;
using test::desktop;
using test::FocusTarget;
using test::pump;

// Counts the mouse presses that reach the panel.
class PressCounter : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

std::unique_ptr<FloatingPanel> panelOver(QRect frame, bool focusable, bool clickable, bool movable = false)
{
    auto panel = std::make_unique<FloatingPanel>(
        frame, FloatingPanel::statusBarLevel, focusable, clickable, false, false, movable, false);
    panel->setAutoFillBackground(true);
    panel->setAttribute(Qt::WA_TranslucentBackground, false);
    panel->orderFront();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 60'000));
    pump(300ms);
    return panel;
}

int click(const std::string& x, const std::string& y)
{
    return desktop().run({"xdotool", "mousemove", x, y, "click", "1"});
}

TEST(FloatingPanel, ShowingItLeavesFocusAndKeysWithTheTarget)
{
    FocusTarget target;
    ASSERT_EQ(desktop().activeWindow(), target.window());
    auto panel = panelOver({700, 500, 240, 40}, false, true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(desktop().activeWindow(), target.window());
    EXPECT_FALSE(panel->isActiveWindow());
    ASSERT_EQ(desktop().run({"xdotool", "key", "a"}), 0);
    EXPECT_EQ(target.waitFor("text "), "text a");
}

TEST(FloatingPanel, AClickOnAClickablePanelReachesItButKeepsTheFocusAway)
{
    FocusTarget target;
    const QRect frame{700, 500, 240, 40};
    auto panel = panelOver(frame, false, true);
    PressCounter counter;
    panel->installEventFilter(&counter);
    ASSERT_EQ(click(std::to_string(frame.center().x()), std::to_string(frame.center().y())), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.presses > 0; }, 60'000)) << "the click never reached the panel";
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(desktop().activeWindow(), target.window());
    EXPECT_FALSE(panel->isActiveWindow());
    ASSERT_EQ(desktop().run({"xdotool", "key", "b"}), 0);
    EXPECT_EQ(target.waitFor("text "), "text b");
}

TEST(FloatingPanel, APanelThatIsNotClickableLetsClicksThroughToTheWindowBelow)
{
    FocusTarget target;
    // Over the target's text field (the target's window is at 100,100).
    const QRect frame{150, 150, 240, 40};
    auto panel = panelOver(frame, false, false);
    PressCounter counter;
    panel->installEventFilter(&counter);
    ASSERT_EQ(click("270", "350"), 0);
    ASSERT_TRUE(target.waitFor("click").has_value()) << "a click beside the panel";
    ASSERT_EQ(click("270", "170"), 0);
    EXPECT_TRUE(target.waitFor("click").has_value());
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(desktop().activeWindow(), target.window());
}

// Counts the times the X server exposes a window.
class ExposeCounter : public QObject {
public:
    int exposes = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose)
            ++exposes;
        return false;
    }
};

// The overlay lets the clicks in only while the pointer is over it: a panel
// made clickable after it was shown keeps taking them when the X server
// exposes it again, as when a menu that covered it closes or when the
// pointer rested where it appeared and its first expose came late.
TEST(FloatingPanel, APanelLetInAfterItWasShownKeepsTheClicksWhenExposedAgain)
{
    const QRect frame{700, 500, 240, 40};
    auto panel = panelOver(frame, false, false);
    const auto window = static_cast<std::uint32_t>(panel->winId());
    ASSERT_EQ(desktop().run({"xdotool", "mousemove", std::to_string(frame.center().x()),
                  std::to_string(frame.center().y())}),
        0);
    panel->windowHandle()->setFlag(Qt::WindowTransparentForInput, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop().pointerIn(window); }, 60'000))
        << "the panel never let the pointer in";

    ExposeCounter counter;
    panel->windowHandle()->installEventFilter(&counter);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* c = x11->connection();
    xcb_clear_area(c, 1, window, 0, 0, 0, 0); // the whole window, with an expose
    xcb_flush(c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.exposes > 0; }, 60'000)) << "no expose";
    // A round trip on the application's own connection: what the expose led
    // to has reached the server.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    EXPECT_TRUE(desktop().pointerIn(window)) << "the expose took the clicks away again";

    PressCounter presses;
    panel->installEventFilter(&presses);
    ASSERT_EQ(desktop().run({"xdotool", "click", "1"}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses.presses == 1; }, 60'000)) << "the click went past the panel";
}

// On every desktop: openbox keeps that as the desktop 0xFFFFFFFF rather than
// as the sticky state.
TEST(FloatingPanel, IsOnEveryDesktopAboveAndOutOfTheTaskBar)
{
    auto panel = panelOver({10, 10, 240, 40}, false, true);
    const auto window = static_cast<std::uint32_t>(panel->winId());
    auto states = desktop().windowStates(window);
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_NE(std::find(states.begin(), states.end(), state), states.end()) << state;
    EXPECT_EQ(desktop().windowDesktop(window), 0xFFFFFFFFu);
}

TEST(FloatingPanel, StaysUpWhileTheApplicationIsInactiveAndAfterReshowing)
{
    FocusTarget target;
    auto panel = panelOver({700, 500, 240, 40}, false, true);
    panel->hide();
    pump(100ms);
    panel->orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 60'000));
    // Once the window manager has put the panel on every desktop, the panel
    // is still up and the target keeps the focus.
    const auto window = static_cast<std::uint32_t>(panel->winId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop().windowDesktop(window) == 0xFFFFFFFFu; }, 60'000));
    pump(100ms);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop().activeWindow() == target.window(); }, 60'000))
        << "the panel took the focus";
}

TEST(FloatingPanel, AFocusablePanelCanBecomeActiveWhenAsked)
{
    FocusTarget target;
    auto panel = panelOver({700, 500, 240, 40}, true, true);
    EXPECT_TRUE(panel->canBecomeKey());
    EXPECT_FALSE(panel->canBecomeMain());
    panel->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return desktop().activeWindow() == static_cast<std::uint32_t>(panel->winId()); }, 60'000))
        << "the active window: " << desktop().activeWindow();
}

TEST(FloatingPanel, AMovablePanelIsDraggedByItsBackground)
{
    auto panel = panelOver({300, 300, 240, 40}, false, true, true);
    const QPoint before = panel->pos();
    ASSERT_EQ(desktop().run(
                  {"xdotool", "mousemove", "320", "320", "mousedown", "1", "mousemove", "420", "370", "mouseup", "1"}),
        0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->pos() - before == QPoint(100, 50); }, 60'000))
        << "moved by " << (panel->pos() - before).x() << "," << (panel->pos() - before).y();
}

TEST(FloatingPanel, ReportsItsConfiguration)
{
    FloatingPanel panel({0, 0, 240, 40}, 25, false, false, true, true, false, true);
    EXPECT_EQ(panel.level(), 25);
    EXPECT_FALSE(panel.canBecomeKey());
    EXPECT_FALSE(panel.canBecomeMain());
    EXPECT_FALSE(panel.isClickable());
    EXPECT_TRUE(panel.hasShadow());
    EXPECT_TRUE(panel.isTransient());
    EXPECT_FALSE(panel.isMovable());
    EXPECT_TRUE(panel.isResizable());
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel.geometry(), QRect(0, 0, 240, 40));
}

TEST(ClickThroughHostingView, ReportsEveryNewSizeOfItsContentAfterItsOwnLayout)
{
    auto* label = new QLabel("короткий");
    ClickThroughHostingView host(label);
    host.show();
    pump(50ms);
    int calls = 0;
    QSize seen;
    host.onSizeChange = [&] {
        ++calls;
        seen = host.sizeHint();
    };
    label->setText("гораздо более длинный текст подписи");
    pump(50ms);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, host.sizeHint());
    EXPECT_TRUE(host.acceptsFirstMouse());
    host.onSizeChange = nullptr;
    label->setText("ещё");
    pump(50ms); // no call-back set: only the view's own work
    EXPECT_EQ(calls, 1);
}

// What the user sees, saved under artefacts/ in the build folder: a panel
// with a label over the focus target, as the X server shows it, and the same
// panel after it was hidden and shown again.
TEST(FloatingPanel, ScreenshotsOverTheFocusTarget)
{
    FocusTarget target;
    QDir folder(QStringLiteral(ORVANE_ARTEFACTS_DIR));
    ASSERT_TRUE(folder.mkpath("."));
    auto panel = std::make_unique<FloatingPanel>(
        QRect(500, 300, 320, 64), FloatingPanel::statusBarLevel, false, true, false, false, false, false);
    panel->setAutoFillBackground(true);
    panel->setAttribute(Qt::WA_TranslucentBackground, false);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, QColor(245, 245, 245));
    panel->setPalette(palette);
    auto* label = new QLabel(QString::fromUtf8("Плавающая панель · не берёт фокус"), panel.get());
    label->setGeometry(16, 0, 300, 64);
    for (const char* file : {"floating-panel.png", "floating-panel-reshown.png"}) {
        panel->orderFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 60'000));
        // The panel's dark face covers the target's white window (left of the
        // picture) once its drawing has reached the server, with the light
        // text on it.
        const QRect frame = panel->geometry().adjusted(-40, -40, 40, 40);
        QImage image;
        const bool dark = QTest::qWaitFor(
            [&] {
                image = QGuiApplication::primaryScreen()
                            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                            .toImage();
                return image.pixelColor(40 + 4, 40 + 4).lightness() < 60;
            },
            60'000);
        EXPECT_TRUE(image.save(folder.filePath(file))) << file;
        EXPECT_TRUE(dark) << file << ": lightness " << image.pixelColor(40 + 4, 40 + 4).lightness();
        bool lightText = false;
        for (int x = 40 + 16; x < 40 + 320 && !lightText; ++x)
            for (int y = 40; y < 40 + 64 && !lightText; ++y)
                lightText = image.pixelColor(x, y).lightness() > 200;
        EXPECT_TRUE(lightText) << file;
        EXPECT_EQ(desktop().activeWindow(), target.window()) << file;
        panel->hide();
        pump(200ms);
    }
}

} // namespace
} // namespace orvane::kit
