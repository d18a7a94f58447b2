/*
 * Drives OverlayController through a fake panel, a fake desktop and a manual scheduler, and
 * captures log lines through a CoreLog sink. The tests cover how the anchor rect is chosen and
 * flipped into bottom-up screen coordinates, and where the panel frame lands relative to it. They
 * also cover the show/hide lifecycle with its deferred show step and delayed hides, the recording
 * tick, mouse pass-through over the transparent margin, workspace switches and visibility checks.
 * Time moves only through runPending() and advance(), so each deferred step runs exactly where a
 * test chooses.
 */
#include "app/overlay/logic/OverlayController.h"

#include "core/common/CoreLog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orvane::overlay {
namespace {

using Phase = OverlayModel::Phase;

// Counts writes to the frame and the mouse-ignore flag as well as fades, so tests can tell whether
// a placement happened even when the value stays the same.
struct FakePanel : OverlayPanel {
    Rect frame_{0, 0, 240, 40};
    Size fitting{412, 72}; // a 380 × 40 pill with its margin
    double alpha_ = 1;
    bool visible = false;
    bool onActiveWorkspace = true;
    bool exposed = true;
    bool ignores = true;
    int ignoreWrites = 0;
    int frameWrites = 0;
    int fades = 0;
    std::function<void()> sizeChanged;

    Rect frame() const override { return frame_; }
    void setFrame(const Rect& f) override
    {
        frame_ = f;
        ++frameWrites;
    }
    Size fittingSize() const override { return fitting; }
    void layoutIfNeeded() override { }
    void setSizeChangeHandler(std::function<void()> h) override { sizeChanged = std::move(h); }
    double alpha() const override { return alpha_; }
    void setAlpha(double a) override { alpha_ = a; }
    void fadeIn(double) override
    {
        alpha_ = 1;
        ++fades;
    }
    void orderFront() override { visible = true; }
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }
    bool isOnActiveWorkspace() const override { return onActiveWorkspace; }
    bool isExposed() const override { return exposed; }
    bool isOnScreen() const override { return true; }
    unsigned long windowNumber() const override { return 42; }
    int level() const override { return 25; }
    bool ignoresMouse() const override { return ignores; }
    void setIgnoresMouse(bool i) override
    {
        ignores = i;
        ++ignoreWrites;
    }
};

// Keeps raw pointers to the panels it makes while the controller owns them; panel() in the fixture
// reads the newest one.
struct FakeDesktop : OverlayDesktop {
    std::vector<Screen> screens_{{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
    std::optional<Rect> frontmost = Rect{0, 0, 1440, 875};
    // The pointer starts far off-screen, so no pill is under it until a test moves it.
    Point mouse{2000, 2000};
    std::vector<FakePanel*> panels;
    std::map<MonitorId, std::function<void()>> monitors;
    MonitorId nextMonitor = 1;
    bool refuseGlobal = false;
    std::function<void()> workspaceChanged;

    std::vector<Screen> screens() const override { return screens_; }
    std::optional<Rect> frontmostWindowScreen() const override { return frontmost; }
    Point mouseLocation() const override { return mouse; }
    std::unique_ptr<OverlayPanel> makePanel(OverlayModel&) override
    {
        auto panel = std::make_unique<FakePanel>();
        panels.push_back(panel.get());
        return panel;
    }
    std::optional<MonitorId> addMouseMonitor(MonitorScope scope, std::function<void()> moved) override
    {
        // Only a global monitor can be refused. Ids start at 1 and are never reused.
        if (refuseGlobal && scope == MonitorScope::global)
            return std::nullopt;
        monitors[nextMonitor] = std::move(moved);
        return nextMonitor++;
    }
    void removeMouseMonitor(MonitorId id) override { monitors.erase(id); }
    void observeActiveWorkspace(std::function<void()> changed) override { workspaceChanged = std::move(changed); }
    void moveMouse(Point p)
    {
        mouse = p;
        // Iterates over a copy, so a handler that adds or removes a monitor does not break the
        // loop.
        auto copy = monitors;
        for (auto& [id, moved] : copy)
            moved();
    }
};

struct ControllerFixture : ::testing::Test {
    ManualScheduler scheduler;
    FakeDesktop desktop;
    // Declared after the scheduler and desktop, so the controller is destroyed before the objects
    // it refers to.
    std::unique_ptr<OverlayController> controller = std::make_unique<OverlayController>(desktop, scheduler);
    std::vector<std::pair<CoreLog::Level, std::string>> log;

    ControllerFixture()
    {
        CoreLog::setSink([this](CoreLog::Level level, std::string_view text) { log.emplace_back(level, text); });
    }
    // Clears the sink so later logging does not reach a destroyed fixture.
    ~ControllerFixture() override { CoreLog::setSink({}); }

    FakePanel& panel() { return *desktop.panels.back(); }
    OverlayModel& model() { return controller->model(); }
    std::vector<std::string> lines(CoreLog::Level level) const
    {
        std::vector<std::string> out;
        for (const auto& [l, text] : log)
            if (l == level)
                out.push_back(text);
        return out;
    }
};

TEST_F(ControllerFixture, AnchorChoice)
{
    struct Case {
        const char* name;
        std::optional<AnchorContext> context;
        OverlayAnchor preference;
        std::optional<Rect> anchor;
        std::string source;
    };
    AnchorContext caret{Rect{100, 50, 2, 18}, Rect{200, 100, 300, 40}, "entry", true};
    AnchorContext tallCaret{Rect{100, 50, 2, 400}, Rect{200, 100, 300, 40}, "entry", true};
    AnchorContext caretAtOrigin{Rect{0, 0, 2, 18}, Rect{200, 100, 300, 40}, "text", false};
    AnchorContext noField{std::nullopt, Rect{200, 100, 300, 40}, "document web", true};
    desktop.mouse = {500, 300};
    // With a primary height of 900 the caret at y 50, height 18 flips to 900 - 50 - 18 = 832. A
    // field anchor is a 1 × 16 rect 8 in from the field's left at its top: 900 - 100 - 16 = 784.
    // The mouse anchor sits 14 right and 10 below the pointer. A 400-tall caret or a caret at the
    // origin is rejected in favour of the field.
    const Case cases[] = {
        {"caret", caret, OverlayAnchor::caret, Rect{100, 832, 2, 18}, "caret"},
        {"caret too tall: the field", tallCaret, OverlayAnchor::caret, Rect{208, 784, 1, 16}, "field(entry)"},
        {"caret at the origin: the field", caretAtOrigin, OverlayAnchor::caret, Rect{208, 784, 1, 16}, "field(text)"},
        {"neither: bottom", noField, OverlayAnchor::caret, std::nullopt, "bottom"},
        {"no context: bottom, never the mouse", std::nullopt, OverlayAnchor::caret, std::nullopt, "bottom"},
        {"mouse", std::nullopt, OverlayAnchor::mouse, Rect{514, 290, 1, 16}, "mouse"},
        {"bottom centre ignores the caret", caret, OverlayAnchor::bottomCenter, std::nullopt, "bottom"},
    };
    for (const auto& c : cases) {
        controller->setAnchorContext(c.context, c.preference);
        EXPECT_EQ(controller->anchorRect(), c.anchor) << c.name;
        EXPECT_EQ(controller->anchorSource(), c.source) << c.name;
    }
}

TEST_F(ControllerFixture, FocusContextOfThePlatformAnchorsLikeItsFields)
{
    FocusContext focus;
    focus.role = "entry";
    focus.isTextInput = true;
    focus.elementRect = ScreenRect{200, 100, 300, 40};
    // A FocusContext with only an element rect anchors on the field. Adding a caret switches to
    // the caret, and an empty optional falls back to the bottom.
    controller->setAnchor(std::optional<FocusContext>(focus), OverlayAnchor::caret);
    EXPECT_EQ(controller->anchorSource(), "field(entry)");
    EXPECT_EQ(controller->anchorRect(), (Rect{208, 784, 1, 16}));
    focus.caretRect = ScreenRect{100, 50, 2, 18};
    controller->setAnchor(std::optional<FocusContext>(focus), OverlayAnchor::caret);
    EXPECT_EQ(controller->anchorSource(), "caret");
    controller->setAnchor(std::optional<FocusContext>(), OverlayAnchor::caret);
    EXPECT_EQ(controller->anchorSource(), "bottom");
}

TEST_F(ControllerFixture, NoScreensMeansAPrimaryHeightOf900)
{
    desktop.screens_.clear();
    controller->setAnchorContext(
        AnchorContext{Rect{100, 50, 2, 18}, std::nullopt, std::nullopt, false}, OverlayAnchor::caret);
    // With no screens the flip still uses 900, giving the same 832 as with the default screens.
    EXPECT_EQ(controller->anchorRect(), (Rect{100, 832, 2, 18}));
}

TEST_F(ControllerFixture, ShowFadesInLogsOnceAndChecksVisibility)
{
    // A second screen makes the log line report screen 1 of 2.
    desktop.screens_.push_back({{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}});
    controller->setAnchorContext(
        AnchorContext{Rect{624, 150, 2, 18}, std::nullopt, std::nullopt, false}, OverlayAnchor::caret);
    controller->update(Phase::recording);
    ASSERT_EQ(desktop.panels.size(), 1u);
    EXPECT_TRUE(panel().visible);
    EXPECT_EQ(panel().alpha_, 0); // until the show step
    // One local and one global mouse monitor are installed on show.
    EXPECT_EQ(desktop.monitors.size(), 2u);

    scheduler.runPending();
    EXPECT_EQ(panel().alpha_, 1);
    EXPECT_EQ(panel().fades, 1);
    // caret (624, 732..750) in screen space; the pill 12 left and 8 above.
    EXPECT_EQ(panel().frame_, (Rect{596, 742, 412, 72}));
    // The pill is 380 × 40 inside the 16-point margin of the 412 × 72 frame. 612 = 624 - 12, and
    // 758 = 750 + 8 puts the pill's bottom just above the caret's top.
    EXPECT_EQ(lines(CoreLog::Level::info), std::vector<std::string>{"Плашка: caret · 612,758 380×40 · экран 1 из 2"});
    EXPECT_TRUE(model().textAbove());

    // At the 0.4 visibility check the panel is fine, so nothing is warned.
    scheduler.advance(0.4);
    EXPECT_TRUE(lines(CoreLog::Level::warn).empty());
}

TEST_F(ControllerFixture, UpdateWhileVisibleOnlyRePlaces)
{
    controller->update(Phase::recording);
    scheduler.runPending();
    log.clear();
    int fades = panel().fades;
    panel().fitting = {300, 72};
    controller->update(Phase::transcribing);
    scheduler.runPending();
    // A second update while visible adds no fade and no log line, but the frame follows the new
    // fitting width.
    EXPECT_EQ(panel().fades, fades);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(panel().frame_.width, 300);
    EXPECT_EQ(desktop.panels.size(), 1u);
}

TEST_F(ControllerFixture, BottomCentreOfTheFrontmostScreen)
{
    desktop.frontmost = Rect{0, 25, 1440, 875};
    controller->setAnchorContext(std::nullopt, OverlayAnchor::caret);
    controller->update(Phase::done);
    // Changed before the show step runs, so placement measures the new size. The pill is centred
    // at 720 - 100 = 620, with its bottom 80 above the frontmost screen's 25.
    panel().fitting = {232, 72}; // a 200-wide pill
    scheduler.runPending();
    EXPECT_EQ(panel().frame_, (Rect{604, 89, 232, 72}));
    EXPECT_TRUE(model().textAbove());
    EXPECT_EQ(lines(CoreLog::Level::info), std::vector<std::string>{"Плашка: bottom · 620,105 200×40 · экран 1 из 1"});
}

TEST_F(ControllerFixture, MouseAnchorPlacesThePillAboveThePointer)
{
    desktop.mouse = {500, 300};
    controller->setAnchorContext(std::nullopt, OverlayAnchor::mouse);
    controller->update(Phase::recording);
    scheduler.runPending();
    // Same offsets as the caret: the anchor (514, 290, 1, 16) puts the pill at 514 - 12 = 502 and
    // 290 + 16 + 8 = 314, minus the 16 margin.
    EXPECT_EQ(panel().frame_.origin(), (Point{486, 298}));
}

TEST_F(ControllerFixture, AnchorNearTheTopPutsTheTextBelow)
{
    // The anchor top lands at 900 - 10 = 890, too close to the top for text above, so the model
    // puts it below.
    controller->setAnchorContext(
        AnchorContext{Rect{600, 10, 2, 18}, std::nullopt, std::nullopt, false}, OverlayAnchor::caret);
    controller->update(Phase::recording);
    scheduler.runPending();
    EXPECT_FALSE(model().textAbove());
}

TEST_F(ControllerFixture, TinyContentIsPlacedAsOnePointButKeepsItsSize)
{
    controller->setAnchorContext(std::nullopt, OverlayAnchor::bottomCenter);
    controller->update(Phase::done);
    panel().fitting = {20, 33};
    scheduler.runPending();
    // origin = bottomCenter of a 1 × 1 pill: (720 − 0.5 → 720, 80)
    EXPECT_EQ(panel().frame_, (Rect{704, 64, 20, 33}));
}

TEST_F(ControllerFixture, HideBetweenShowAndItsStepWins)
{
    controller->update(Phase::recording);
    controller->hide();
    // A hide before the deferred show step cancels it: no log line, the panel stays hidden and
    // click-through, the monitors are gone and nothing stays queued.
    scheduler.advance(1);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(panel().visible);
    EXPECT_TRUE(panel().ignores);
    EXPECT_EQ(model().phase(), Phase::hidden);
    EXPECT_TRUE(desktop.monitors.empty());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(ControllerFixture, DelayedHideRunsOutOrIsCancelledByAShow)
{
    controller->update(Phase::done);
    scheduler.runPending();
    controller->hide(2);
    scheduler.advance(1.5);
    // A show before the delayed hide expires cancels it.
    controller->update(Phase::recording);
    scheduler.advance(1);
    EXPECT_TRUE(panel().visible);
    EXPECT_EQ(model().phase(), Phase::recording);

    controller->hide(2);
    scheduler.advance(1.99);
    EXPECT_TRUE(panel().visible);
    scheduler.advance(0.02);
    EXPECT_FALSE(panel().visible);
    EXPECT_EQ(model().phase(), Phase::hidden);

    // A second delayed hide replaces the first.
    controller->update(Phase::done);
    controller->hide(1);
    controller->hide(3);
    scheduler.advance(2);
    EXPECT_TRUE(panel().visible);
    scheduler.advance(1.01);
    EXPECT_FALSE(panel().visible);

    // A negative delay hides as soon as the scheduler runs.
    controller->update(Phase::done);
    // A negative delay is treated as due at once.
    controller->hide(-5);
    scheduler.runPending();
    EXPECT_FALSE(panel().visible);
}

TEST_F(ControllerFixture, UpdateHiddenHidesAndKeepsThePanelForTheNextShow)
{
    controller->update(Phase::done);
    scheduler.runPending();
    model().setHoveredButton(PillButton::cancel);
    // Hiding through update also clears the hovered button. The next show reuses the same panel
    // instead of making a new one.
    controller->update(Phase::hidden);
    EXPECT_FALSE(panel().visible);
    EXPECT_FALSE(model().hoveredButton());
    controller->update(Phase::notice);
    EXPECT_EQ(desktop.panels.size(), 1u);
    EXPECT_TRUE(panel().visible);
}

TEST_F(ControllerFixture, TickWritesElapsedAndFollowsSizeChangesWhileRecording)
{
    model().resetForRecording();
    controller->update(Phase::recording);
    scheduler.runPending();
    int writes = panel().frameWrites;
    scheduler.advance(1.0);
    EXPECT_DOUBLE_EQ(model().elapsed(), 1.0);
    // The tick writes elapsed time but places the panel only when the fitting size changed.
    EXPECT_EQ(panel().frameWrites, writes); // same size: no new placement

    panel().fitting = {412, 120};
    scheduler.advance(0.25);
    EXPECT_EQ(panel().frame_.height, 120);

    model().pause();
    scheduler.advance(2);
    // Pausing does not stop elapsed; it freezes elapsedAtPause at the pause moment, 1 + 0.25.
    EXPECT_DOUBLE_EQ(model().elapsed(), 3.25); // keeps growing; the view shows elapsedAtPause
    EXPECT_DOUBLE_EQ(model().elapsedAtPause(), 1.25);

    controller->update(Phase::transcribing);
    scheduler.advance(1);
    EXPECT_DOUBLE_EQ(model().elapsed(), 3.25); // other phases: the tick does nothing
    controller->hide();
    // After hide no tick stays queued.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(ControllerFixture, SizeChangeOfTheViewRePlacesOnTheNextTurn)
{
    controller->update(Phase::notice);
    scheduler.runPending();
    panel().fitting = {424, 150};
    // The size-change handler only queues a placement; the frame changes at the next runPending.
    panel().sizeChanged();
    EXPECT_NE(panel().frame_.height, 150);
    scheduler.runPending();
    EXPECT_EQ(panel().frame_.height, 150);
}

TEST_F(ControllerFixture, ClicksPassThroughExceptOverThePill)
{
    controller->setAnchorContext(std::nullopt, OverlayAnchor::bottomCenter);
    controller->update(Phase::recording);
    scheduler.runPending();
    // The pill is the frame inset by the 16 margin; only there should clicks reach the panel.
    Rect pill = panel().frame_.insetBy(16);
    EXPECT_TRUE(panel().ignores);
    int writes = panel().ignoreWrites;
    desktop.moveMouse({pill.x - 100, pill.y});
    // The flag is written only when it changes.
    EXPECT_EQ(panel().ignoreWrites, writes); // unchanged: not written

    desktop.moveMouse({pill.midX(), pill.midY()});
    EXPECT_FALSE(panel().ignores);
    model().setHoveredButton(PillButton::confirm);
    // The margin is click-through again, and leaving the pill clears the hovered button.
    desktop.moveMouse({pill.minX() - 5, pill.midY()}); // the transparent margin
    EXPECT_TRUE(panel().ignores);
    EXPECT_FALSE(model().hoveredButton());
}

TEST_F(ControllerFixture, RefusedMonitorIsSkipped)
{
    desktop.refuseGlobal = true;
    controller->update(Phase::recording);
    // With the global monitor refused only the local one exists, and hide still removes it.
    EXPECT_EQ(desktop.monitors.size(), 1u);
    controller->hide();
    EXPECT_TRUE(desktop.monitors.empty());
}

TEST_F(ControllerFixture, WorkspaceSwitchMovesThePillToTheBottomAndReplacesAPanelLeftBehind)
{
    controller->setAnchorContext(
        AnchorContext{Rect{100, 50, 2, 18}, std::nullopt, std::nullopt, false}, OverlayAnchor::caret);
    controller->update(Phase::recording);
    scheduler.runPending();
    ASSERT_TRUE(desktop.workspaceChanged);
    panel().onActiveWorkspace = false;
    desktop.frontmost = Rect{0, 25, 1440, 875};
    // The switch drops the caret anchor for the bottom and replaces the panel left on the other
    // workspace. The new panel is shown at full alpha at 720 - 190 - 16 = 514, with the warning
    // logged.
    desktop.workspaceChanged();
    EXPECT_EQ(controller->anchorSource(), "bottom");
    ASSERT_EQ(desktop.panels.size(), 2u);
    EXPECT_EQ(panel().alpha_, 1);
    EXPECT_TRUE(panel().visible);
    EXPECT_EQ(panel().frame_, (Rect{514, 89, 412, 72}));
    EXPECT_EQ(lines(CoreLog::Level::warn),
        std::vector<std::string>{"Плашка осталась на другом рабочем столе — создаю окно заново"});
}

TEST_F(ControllerFixture, InvisiblePillIsReportedAndBroughtForwardOnce)
{
    controller->update(Phase::recording);
    scheduler.runPending();
    panel().alpha_ = 0.5;
    panel().exposed = false;
    panel().fitting = {10, 72};
    // The 0.4 check finds half alpha, the window reported as covered and a 10-wide content smaller
    // than the margins. It logs one warning naming each reason with window 42 at level 25, then
    // restores alpha.
    scheduler.advance(0.4);
    EXPECT_EQ(lines(CoreLog::Level::warn),
        std::vector<std::string>{"Плашка не видна: прозрачность 0.50, Linux считает окно закрытым другими, пустое "
                                 "содержимое 10×72 · окно 42, уровень 25 — показываю заново"});
    EXPECT_EQ(panel().alpha_, 1);
    scheduler.advance(2);
    // Later checks do not warn again.
    EXPECT_EQ(lines(CoreLog::Level::warn).size(), 1u);
}

TEST_F(ControllerFixture, DestroyedControllerLeavesNoWorkBehind)
{
    controller->update(Phase::recording);
    controller->hide(1);
    const std::size_t infoBefore = lines(CoreLog::Level::info).size();
    ASSERT_GT(scheduler.pendingCount(), 0u) << "the hide and the ticks are queued";
    // Destroying the controller with a hide and ticks queued must leave those steps inert.
    controller.reset();
    // Queued steps find the controller gone: they do nothing and queue
    // nothing more (a tick or a hide that re-armed would stay pending).
    scheduler.advance(5);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(lines(CoreLog::Level::info).size(), infoBefore) << "no step ran after the controller was gone";
    EXPECT_TRUE(lines(CoreLog::Level::warn).empty());
}

} // namespace
} // namespace orvane::overlay
