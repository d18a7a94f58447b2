/*
 * Tests that OverlayPresenter, seen only through its OverlayPresenting interface, drives the
 * OverlayController it wraps. A fake desktop with one 1280 by 800 screen hands out a fake panel
 * that keeps only its frame and visibility. A ManualScheduler lets each test move time by hand, so
 * delayed shows and hides can be checked step by step. The log sink is silenced for each test and
 * reset afterwards.
 */
#include "app/wiring/OverlayPresenter.h"

#include <gtest/gtest.h>

#include "core/common/CoreLog.h"

namespace orvane {
namespace {

using namespace overlay;
using Phase = OverlayModel::Phase;

// Frame and visibility are this panel's only state. Every other member answers a fixed value, so
// the controller's placement runs without a window system.
struct Panel : OverlayPanel {
    Rect frame_{0, 0, 240, 40};
    bool visible = false;
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& f) override { frame_ = f; }
    Size fittingSize() const override { return {412, 72}; }
    void layoutIfNeeded() override { }
    void setSizeChangeHandler(std::function<void()>) override { }
    double alpha() const override { return 1; }
    void setAlpha(double) override { }
    void fadeIn(double) override { }
    void orderFront() override { visible = true; }
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }
    bool isOnActiveWorkspace() const override { return true; }
    bool isExposed() const override { return true; }
    bool isOnScreen() const override { return true; }
    unsigned long windowNumber() const override { return 1; }
    int level() const override { return 25; }
    bool ignoresMouse() const override { return true; }
    void setIgnoresMouse(bool) override { }
};

struct Desktop : OverlayDesktop {
    Panel* panel = nullptr;
    // A single screen whose full and visible rects are equal. It serves as the primary screen in
    // the anchor arithmetic.
    std::vector<Screen> screens() const override { return {{{0, 0, 1280, 800}, {0, 0, 1280, 800}}}; }
    std::optional<Rect> frontmostWindowScreen() const override { return Rect{0, 0, 1280, 800}; }
    Point mouseLocation() const override { return {640, 400}; }
    // Keeps a raw pointer to the last panel made, so the tests can read its visibility while the
    // controller owns it.
    std::unique_ptr<OverlayPanel> makePanel(OverlayModel&) override
    {
        auto made = std::make_unique<Panel>();
        panel = made.get();
        return made;
    }
    std::optional<MonitorId> addMouseMonitor(MonitorScope, std::function<void()>) override { return 1; }
    void removeMouseMonitor(MonitorId) override { }
    void observeActiveWorkspace(std::function<void()>) override { }
};

class OverlayPresenterTest : public ::testing::Test {
protected:
    OverlayPresenterTest()
    {
        // A do-nothing sink keeps log lines out of the test output.
        CoreLog::setSink([](CoreLog::Level, std::string_view) {});
    }
    ~OverlayPresenterTest() override { CoreLog::setSink({}); }

    ManualScheduler scheduler;
    Desktop desktop;
    OverlayController controller{desktop, scheduler};
    OverlayPresenter presenter{controller};
    // The tests talk only through the interface, as the presenter's callers do.
    OverlayPresenting& pill = presenter;
};

TEST_F(OverlayPresenterTest, TheFocusContextChoosesTheAnchor)
{
    FocusContext caret;
    caret.role = "text";
    caret.isTextInput = true;
    caret.caretRect = ScreenRect{100, 50, 2, 18};
    caret.elementRect = ScreenRect{90, 40, 300, 40};
    // The same context without a caret, so only the field rect is left to anchor to.
    FocusContext fieldOnly = caret;
    fieldOnly.caretRect.reset();

    struct Case {
        const char* name;
        std::optional<FocusContext> context;
        OverlayAnchor preference;
        std::string source;
    };
    // Each case names the expected anchorSource. The caret preference falls back to the field, and
    // to the bottom when there is no context. The mouse and bottom preferences win even when a
    // caret is present.
    const Case cases[] = {
        {"caret", caret, OverlayAnchor::caret, "caret"},
        {"no caret: the field", fieldOnly, OverlayAnchor::caret, "field(text)"},
        {"no context", std::nullopt, OverlayAnchor::caret, "bottom"},
        {"mouse preferred", caret, OverlayAnchor::mouse, "mouse"},
        {"bottom preferred", caret, OverlayAnchor::bottomCenter, "bottom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pill.setAnchor(c.context, c.preference);
        EXPECT_EQ(controller.anchorSource(), c.source);
    }
    // Worked example: a caret at y 50 with height 18, on an 800-high screen, becomes y 800 − 50 −
    // 18 = 732. The x position and the size are kept.
    pill.setAnchor(caret, OverlayAnchor::caret);
    // Accessibility space is y-down from the top of the primary screen; the
    // pill's space is y-up from its bottom.
    EXPECT_EQ(controller.anchorRect(), (Rect{100, 800 - 50 - 18, 2, 18}));
}

TEST_F(OverlayPresenterTest, PhasesShowAndHideThePillOfTheSameModel)
{
    // Presenter and controller share one model, so a phase set through either one is seen by the
    // other.
    EXPECT_EQ(&pill.model(), &controller.model());
    pill.update(Phase::recording);
    ASSERT_NE(desktop.panel, nullptr);
    // One second of scheduler time passes before the visibility is checked.
    scheduler.advance(1);
    EXPECT_TRUE(desktop.panel->isVisible());
    EXPECT_EQ(controller.model().phase(), Phase::recording);

    pill.update(Phase::transcribing);
    // A hide delayed by 1.5 s leaves the panel visible at 1 s and gone at 1.6 s.
    pill.hide(1.5);
    scheduler.advance(1);
    EXPECT_TRUE(desktop.panel->isVisible());
    scheduler.advance(0.6);
    EXPECT_FALSE(desktop.panel->isVisible());

    pill.update(Phase::recording);
    scheduler.advance(1);
    EXPECT_TRUE(desktop.panel->isVisible());
    // With no delay the hide takes effect at once, with no scheduler step.
    pill.hide();
    EXPECT_FALSE(desktop.panel->isVisible());
}

} // namespace
} // namespace orvane
