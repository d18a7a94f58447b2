#include "HeadlessX.h"
#include "OverlayScenes.h"

#include "app/overlay/OverlayView.h"
#include "app/overlay/QtOverlayDesktop.h"
#include "app/overlay/logic/OverlayController.h"
#include "core/common/CoreLog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace orvane::overlay {
namespace {

// The X server and the one Qt application of this test binary.
class X11Environment : public ::testing::Environment {
public:
    static inline testing::HeadlessX* x = nullptr;
    static inline QApplication* app = nullptr;

    void SetUp() override
    {
        x = new testing::HeadlessX;
        if (!x->ready())
            return;
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "orvane-overlay-x11-tests";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete app;
        app = nullptr;
        delete x;
        x = nullptr;
    }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new X11Environment);

void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

template <typename Condition>
bool waitFor(Condition condition, int milliseconds = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

unsigned long activeWindow()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 0;
    Atom property = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long window = 0;
    if (XGetWindowProperty(
            d, DefaultRootWindow(d), property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1)
        window = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return window;
}

struct X11Fixture : ::testing::Test {
    std::unique_ptr<QWidget> target;
    QLineEdit* field = nullptr;
    ManualScheduler scheduler;
    QtOverlayDesktop desktop;
    std::vector<std::string> log;

    void SetUp() override
    {
        if (!X11Environment::app)
            GTEST_SKIP() << "no X server: " << (X11Environment::x ? X11Environment::x->error() : "");
        CoreLog::setSink([this](CoreLog::Level, std::string_view text) { log.emplace_back(text); });
        // The application the user dictates into: a window with a focused field.
        target = std::make_unique<QWidget>();
        target->setWindowTitle("Цель");
        auto* layout = new QVBoxLayout(target.get());
        field = new QLineEdit(target.get());
        layout->addWidget(field);
        target->setGeometry(200, 200, 500, 200);
        target->show();
        target->activateWindow();
        field->setFocus();
        ASSERT_TRUE(waitFor([&] { return activeWindow() == target->winId() && field->hasFocus(); }))
            << "the target window never became active";
    }
    void TearDown() override
    {
        CoreLog::setSink({});
        if (!X11Environment::app)
            return;
        // Nothing of one test reaches the next: no menu stays open, and the
        // pointer leaves the place where the next test's pill appears (a
        // pill shown under the pointer takes it at once).
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QCursor::setPos(QPoint(1, 1));
    }

    // Lets the controller's queued steps and the fade run.
    void settle(OverlayController& controller)
    {
        scheduler.runPending();
        // The fade runs on Qt's clock: wait for it before the visibility check.
        waitFor([&] { return controller.panel() && controller.panel()->alpha() >= 0.99; });
        pump(50);
        scheduler.advance(0.4);
        pump(50);
    }
};

QRect caretOf(QLineEdit& field)
{
    QRect cursor = field.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return QRect(field.mapToGlobal(cursor.topLeft()), cursor.size());
}

// Shows the recording pill anchored at the caret.
void showRecordingAt(OverlayController& controller, QRect caret)
{
    controller.setAnchorContext(
        AnchorContext{Rect{double(caret.x()), double(caret.y()), double(caret.width()), double(caret.height())},
            std::nullopt, std::nullopt, false},
        OverlayAnchor::caret);
    controller.model().resetForRecording();
    controller.update(OverlayModel::Phase::recording);
}

TEST_F(X11Fixture, EveryPhaseOfBothStylesOnScreenWithoutTakingFocus)
{
    QRect caret = caretOf(*field);
    AnchorContext context{Rect{double(caret.x()), double(caret.y()), double(caret.width()), double(caret.height())},
        std::nullopt, std::string("entry"), true};
    for (auto style : {PillStyleID::plain, PillStyleID::pencil})
        for (const auto& scene : testing::overlayScenes()) {
            // A fresh controller (and model) for each picture.
            OverlayController controller(desktop, scheduler);
            controller.setAnchorContext(context, OverlayAnchor::caret);
            controller.model().setStyle(style);
            scene.fill(controller.model());
            controller.update(controller.model().phase());
            settle(controller);

            OverlayPanel* panel = controller.panel();
            ASSERT_TRUE(panel);
            EXPECT_TRUE(panel->isVisible()) << scene.name;
            EXPECT_EQ(activeWindow(), target->winId()) << scene.name << ": the overlay took the active window";
            EXPECT_TRUE(field->hasFocus()) << scene.name;

            // The picture: the pill and its surroundings.
            QRect frame = QtOverlayDesktop::toGlobal(panel->frame()).adjusted(-24, -24, 24, 24);
            QPixmap shot
                = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            QDir dir(QStringLiteral(ORVANE_ARTEFACTS_DIR));
            dir.mkpath(".");
            QString name
                = QString("overlay-x11-%1-%2.png").arg(style == PillStyleID::plain ? "plain" : "pencil", scene.name);
            EXPECT_TRUE(shot.save(dir.filePath(name))) << name.toStdString();
            controller.hide();
            pump(30);
        }
    // Each show wrote its line, every one anchored at the caret.
    ASSERT_FALSE(log.empty());
    for (const auto& line : log) {
        if (line.rfind("Плашка:", 0) == 0) {
            EXPECT_NE(line.find("Плашка: caret · "), std::string::npos) << line;
        }
    }
    // On a loaded machine the X server may map the window after the visibility
    // check; the controller then shows it again, and each scene above has
    // already checked that the pill is visible. Only that repair may follow.
    for (const auto& line : log) {
        if (line.find("Плашка не видна") != std::string::npos) {
            EXPECT_NE(line.find("показываю заново"), std::string::npos) << line;
        }
    }
}

TEST_F(X11Fixture, PillStandsAboveTheCaretAndTypingStillReachesTheField)
{
    OverlayController controller(desktop, scheduler);
    QRect caret = caretOf(*field);
    showRecordingAt(controller, caret);
    settle(controller);
    QRect frame = QtOverlayDesktop::toGlobal(controller.panel()->frame());
    QRect pill = frame.adjusted(16, 16, -16, -16);
    // 8 above the caret, 12 to its left.
    EXPECT_EQ(pill.bottom() + 1 + 8, caret.top());
    EXPECT_EQ(pill.left() + 12, caret.left());

    // Keys still go to the field: the overlay never became the focus window.
    field->clear();
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    XCloseDisplay(d);
    EXPECT_NE(focus, static_cast<Window>(controller.panel()->windowNumber()));
    EXPECT_EQ(activeWindow(), target->winId());

    controller.hide();
    pump(50);
    EXPECT_FALSE(controller.panel()->isVisible());
}

OverlayView* shownOverlayView()
{
    // The view declares no meta-object of its own: look for it by its C++ type.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (QWidget* child : top->findChildren<QWidget*>())
                if (auto* view = dynamic_cast<OverlayView*>(child))
                    return view;
    return nullptr;
}

TEST_F(X11Fixture, TheButtonsShowTheirHelpAlthoughThePillIsNeverActive)
{
    OverlayController controller(desktop, scheduler);
    QRect caret = caretOf(*field);
    showRecordingAt(controller, caret);
    settle(controller);
    OverlayView* view = shownOverlayView();
    ASSERT_NE(view, nullptr);

    struct Case {
        OverlayView::Control control;
        const char* help;
    };
    for (const Case& c : {Case{OverlayView::Control::cancel, "Отменить (Esc)"},
             Case{OverlayView::Control::pause, "Пауза"}}) {
        SCOPED_TRACE(c.help);
        const auto face = view->controlRect(c.control);
        ASSERT_TRUE(face);
        const QPoint centre = view->mapToGlobal(face->center().toPoint());
        // The pointer rests on the button, as a hand's does. The pill lets the
        // pointer in once it is over it, and a motion after that arms the
        // help: move by a point now and then, resting in between.
        int nudge = 0;
        QElapsedTimer resting;
        const bool shown = waitFor([&] {
            scheduler.runPending();
            if (QToolTip::isVisible() && QToolTip::text() == QString::fromUtf8(c.help))
                return true;
            if (!resting.isValid() || resting.elapsed() > 2000) {
                QCursor::setPos(centre + QPoint(nudge++ % 2, 0));
                resting.start();
            }
            return false;
        });
        EXPECT_TRUE(shown) << "showing: " << QToolTip::text().toStdString();
        EXPECT_EQ(activeWindow(), target->winId()) << "the pill stays inactive";
        QCursor::setPos(QPoint(1, 1));
        waitFor([] { return !QToolTip::isVisible(); }, 5000);
    }
    controller.hide();
    pump(50);
}

// The pointer moved to a point of the screen, as a hand moves it.
void pointerTo(QPoint at)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
    XFlush(d);
    XCloseDisplay(d);
}

// Whether the X server would give a click where the pointer is to the window:
// the window the server finds under the pointer, through the stacking, the
// window manager's frame and the input shapes of both, is it or inside it.
bool pointerReaches(unsigned long window)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    bool reaches = false;
    Window under = DefaultRootWindow(d);
    for (int depth = 0; under != None && !reaches && depth < 32; ++depth) {
        Window root = 0;
        Window child = None;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(d, under, &root, &child, &rootX, &rootY, &x, &y, &mask))
            break;
        reaches = child == window;
        under = child;
    }
    XCloseDisplay(d);
    return reaches;
}

// A click of the pointer's button where the pointer is.
void click(unsigned button)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XFlush(d);
    XCloseDisplay(d);
}

// The not-inserted text's menu opens on a right click although the card
// never takes the focus, copies the selection, and leaves the focus with
// the application the user types into.
TEST_F(X11Fixture, TheNotInsertedTextsMenuCopiesAndLeavesTheFocusAlone)
{
    OverlayController controller(desktop, scheduler);
    const QRect caret = caretOf(*field);
    controller.setAnchorContext(
        AnchorContext{Rect{double(caret.x()), double(caret.y()), double(caret.width()), double(caret.height())},
            std::nullopt, std::string("entry"), true},
        OverlayAnchor::caret);
    controller.model().setMessage("Курсор не в текстовом поле");
    controller.model().setPendingText(std::string("первое второе третье"));
    controller.model().setCanInsert(true);
    controller.update(OverlayModel::Phase::notice);
    settle(controller);
    OverlayView* view = shownOverlayView();
    ASSERT_NE(view, nullptr);
    QLabel* text = view->pendingText();
    ASSERT_NE(text, nullptr);
    text->setSelection(0, 6);
    QApplication::clipboard()->setText(QStringLiteral("before"));

    // The pill takes the pointer once it is over it (the X server knows a
    // moment later); the right click waits until the server would give it to
    // the pill.
    ASSERT_TRUE(waitFor([&] { return text->isVisible() && controller.panel()->isExposed(); }));
    pointerTo(text->mapToGlobal(QPoint(6, text->height() / 2)));
    ASSERT_TRUE(waitFor([&] { return pointerReaches(controller.panel()->windowNumber()); }))
        << "the pill never took the pointer";
    click(3);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    })) << "a right click opened no menu";
    EXPECT_EQ(menu->parentWidget(), text) << "the menu is not the text's";
    QAction* copy = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QString::fromUtf8("Копировать"))
            copy = action;
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(waitFor([&] { return menu->windowHandle() && menu->windowHandle()->isExposed(); }));
    pump(100); // the menu drawn on the server, for the picture
    const QRect around = menu->geometry().united(QtOverlayDesktop::toGlobal(controller.panel()->frame()));
    QPixmap shot
        = QGuiApplication::primaryScreen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
    QDir dir(QStringLiteral(ORVANE_ARTEFACTS_DIR));
    dir.mkpath(".");
    EXPECT_TRUE(shot.save(dir.filePath("overlay-x11-pending-text-menu.png")));

    pointerTo(menu->mapToGlobal(menu->actionGeometry(copy).center()));
    ASSERT_TRUE(waitFor([&] { return menu->activeAction() == copy; })) << "the pointer never reached «Копировать»";
    click(1);
    EXPECT_TRUE(waitFor([] { return QApplication::clipboard()->text() == QString::fromUtf8("первое"); }))
        << "the clipboard holds: " << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(activeWindow(), target->winId()) << "the menu took the active window";
    controller.hide();
    pump(50);
}

unsigned long cardinal(unsigned long window, const char* name)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(d, window ? window : DefaultRootWindow(d), XInternAtom(d, name, False), 0, 1, False,
            XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return value;
}

TEST_F(X11Fixture, SwitchingDesktopsMovesThePillToTheBottomCentreOnEveryDesktop)
{
    if (cardinal(0, "_NET_NUMBER_OF_DESKTOPS") < 2)
        GTEST_SKIP() << "the window manager offers one desktop";
    OverlayController controller(desktop, scheduler);
    QRect caret = caretOf(*field);
    showRecordingAt(controller, caret);
    settle(controller);
    ASSERT_EQ(controller.anchorSource(), "caret");
    unsigned long panelWindow = controller.panel()->windowNumber();
    EXPECT_EQ(static_cast<std::uint32_t>(cardinal(panelWindow, "_NET_WM_DESKTOP")), 0xFFFFFFFFu); // every desktop

    ASSERT_EQ(std::system("wmctrl -s 1"), 0);
    ASSERT_TRUE(waitFor([&] { return controller.anchorSource() == "bottom"; }));
    pump(50);
    EXPECT_TRUE(controller.panel()->isVisible());
    QRect pill = QtOverlayDesktop::toGlobal(controller.panel()->frame()).adjusted(16, 16, -16, -16);
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(pill.center().x(), screen.center().x(), 1);
    EXPECT_EQ(screen.bottom() + 1 - (pill.bottom() + 1), 80);
    std::system("wmctrl -s 0");
    pump(50);
}

} // namespace
} // namespace orvane::overlay
