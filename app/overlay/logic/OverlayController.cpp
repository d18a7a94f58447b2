/*
 * Drives the pill through the OverlayDesktop and Scheduler interfaces. setAnchorContext stores an
 * anchor, a source label and a fallback screen, and reposition later reads them. update shows,
 * re-places or hides the pill. show orders the panel in at alpha 0 and posts showStep, which lays
 * out, places, logs, fades in and schedules a visibility check. Deferred work captures the shared
 * alive_ flag through a weak pointer, so it does nothing once the controller is gone.
 */
#include "app/overlay/logic/OverlayController.h"

#include "app/overlay/logic/OverlayPlacement.h"
#include "core/common/CoreLog.h"

#include <cmath>
#include <cstdio>

namespace orvane::overlay {

namespace {

// Used as the primary height for flipping accessibility rectangles when there is no screen.
constexpr double noScreenHeight = 900;

std::string whole(double v)
{
    // Truncates toward zero for the log, so −3.7 prints as "-3".
    return std::to_string(static_cast<long long>(std::trunc(v)));
}

} // namespace

AnchorContext AnchorContext::from(const FocusContext& focus)
{
    auto rect = [](const std::optional<ScreenRect>& r) -> std::optional<Rect> {
        if (!r)
            return std::nullopt;
        return Rect{r->x, r->y, r->width, r->height};
    };
    return {rect(focus.caretRect), rect(focus.elementRect), focus.role, focus.isTextInput};
}

void OverlayController::setAnchor(const std::optional<FocusContext>& context, OverlayAnchor preference)
{
    setAnchorContext(context ? std::optional<AnchorContext>(AnchorContext::from(*context)) : std::nullopt, preference);
}

OverlayController::OverlayController(OverlayDesktop& desktop, Scheduler& scheduler)
    : desktop_(desktop)
    , scheduler_(scheduler)
    , model_([&scheduler] { return scheduler.clock().now(); })
{
}

OverlayController::~OverlayController()
{
    *alive_ = false;
    cancelHide();
    if (tickTimer_)
        scheduler_.cancel(*tickTimer_);
    stopMouseTracking();
}

Task OverlayController::guarded(void (OverlayController::*work)())
{
    std::weak_ptr<bool> alive = alive_;
    return [this, alive, work] {
        // Holds only a weak copy, so a queued task never keeps the flag alive and sees it gone
        // after destruction.
        auto flag = alive.lock();
        if (flag && *flag)
            (this->*work)();
    };
}

double OverlayController::primaryHeight() const
{
    auto screens = desktop_.screens();
    return screens.empty() ? noScreenHeight : std::abs(screens.front().frame.height);
}

void OverlayController::setAnchorContext(const std::optional<AnchorContext>& context, OverlayAnchor preference)
{
    double primary = primaryHeight();
    // Each call starts again from the bottom placement. The fallback screen is taken now, when the
    // anchor is chosen, and not when the pill is placed.
    anchorRect_.reset();
    anchorSource_ = "bottom";
    fallbackScreen_ = desktop_.frontmostWindowScreen();
    switch (preference) {
    case OverlayAnchor::caret:
        if (!context)
            break;
        if (context->caretRect && OverlayPlacement::isUsable(*context->caretRect)) {
            // Caret and field rectangles arrive in accessibility space (y down) and are flipped
            // into screen space using the primary height.
            anchorRect_ = OverlayPlacement::axToCocoa(*context->caretRect, primary);
            anchorSource_ = "caret";
        } else if (auto field
            = OverlayPlacement::fieldAnchor(context->role, context->isTextInput, context->elementRect, primary)) {
            anchorRect_ = field;
            anchorSource_ = "field(" + context->role.value_or("") + ")";
        }
        break;
    case OverlayAnchor::mouse: {
        Point mouse = desktop_.mouseLocation();
        // A 1 × 16 box to the right of the pointer. A mouse at (500, 300) gives x = 514 and y from
        // 290 to 306.
        anchorRect_ = Rect{mouse.x + 14, mouse.y - 10, 1, 16};
        anchorSource_ = "mouse";
        break;
    }
    case OverlayAnchor::bottomCenter: break;
    }
}

void OverlayController::update(OverlayModel::Phase phase)
{
    // The phase is set first so that hide, show and reposition all see the new one.
    model_.setPhase(phase);
    if (phase == OverlayModel::Phase::hidden) {
        hide();
        return;
    }
    cancelHide();
    if (panel_ && panel_->isVisible())
        reposition();
    else
        show();
}

void OverlayController::cancelHide()
{
    if (hideTask_) {
        scheduler_.cancel(*hideTask_);
        hideTask_.reset();
    }
}

void OverlayController::hide()
{
    cancelHide();
    if (tickTimer_) {
        scheduler_.cancel(*tickTimer_);
        tickTimer_.reset();
    }
    model_.setPhase(OverlayModel::Phase::hidden);
    model_.setHoveredButton(std::nullopt);
    stopMouseTracking();
    if (panel_) {
        panel_->setIgnoresMouse(true);
        panel_->orderOut();
    }
}

void OverlayController::hide(double afterSeconds)
{
    cancelHide();
    if (!std::isfinite(afterSeconds) || afterSeconds < 0)
        afterSeconds = 0;
    std::weak_ptr<bool> alive = alive_;
    hideTask_ = scheduler_.after(afterSeconds, [this, alive] {
        auto flag = alive.lock();
        if (!flag || !*flag)
            return;
        // Cleared before hide() runs, so its cancelHide does not cancel the timer that is now
        // running.
        hideTask_.reset();
        hide();
    });
}

OverlayPanel& OverlayController::ensurePanel()
{
    if (panel_)
        return *panel_;
    // Created once and reused across hides. It is replaced only when it is stranded on another
    // workspace.
    panel_ = desktop_.makePanel(model_);
    std::weak_ptr<bool> alive = alive_;
    panel_->setSizeChangeHandler([this, alive] {
        // The size change is handled on a later turn, not inside the panel's own callback.
        scheduler_.post([this, alive] {
            auto flag = alive.lock();
            if (flag && *flag)
                reposition();
        });
    });
    // Registered only once per controller, even when the panel is recreated.
    if (!observingWorkspace_) {
        observingWorkspace_ = true;
        desktop_.observeActiveWorkspace(guarded(&OverlayController::followActiveWorkspace));
    }
    return *panel_;
}

void OverlayController::show()
{
    cancelHide();
    OverlayPanel& panel = ensurePanel();
    // Ordered in while transparent so that layout and placement in showStep happen before anything
    // is seen.
    panel.setAlpha(0);
    panel.orderFront();
    scheduler_.post(guarded(&OverlayController::showStep));
    startTicking();
    startMouseTracking();
}

void OverlayController::showStep()
{
    // The pill may have been hidden between the post and this run.
    if (!panel_ || model_.phase() == OverlayModel::Phase::hidden)
        return;
    OverlayPanel& panel = panelOnActiveWorkspace(0);
    // Updating the layout first makes fittingSize current before reposition reads it.
    panel.layoutIfNeeded();
    reposition();

    Rect pill = panel.frame().insetBy(margin);
    auto screens = desktop_.screens();
    std::string where = "вне экранов";
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].frame.intersects(pill)) {
            where = "экран " + std::to_string(i + 1) + " из " + std::to_string(screens.size());
            break;
        }
    CoreLog::info("Плашка: " + anchorSource_ + " · " + whole(pill.minX()) + "," + whole(pill.minY()) + " "
        + whole(pill.width) + "×" + whole(pill.height) + " · " + where);

    panel.fadeIn(fadeSeconds);
    updateMousePassThrough();
    checkActuallyVisible();
}

OverlayPanel& OverlayController::panelOnActiveWorkspace(double alpha)
{
    // A new panel takes the given alpha: 0 from showStep, where a fade follows, and 1 from
    // followActiveWorkspace, where the pill is already shown.
    if (panel_ && !panel_->isOnActiveWorkspace()) {
        CoreLog::warn("Плашка осталась на другом рабочем столе — создаю окно заново");
        panel_->orderOut();
        panel_.reset();
        OverlayPanel& fresh = ensurePanel();
        fresh.setAlpha(alpha);
        fresh.orderFront();
        return fresh;
    }
    return ensurePanel();
}

void OverlayController::reposition()
{
    if (!panel_)
        return;
    Size fitting = panel_->fittingSize();
    // The panel carries a margin on each side, so a 412 × 72 fit places a 380 × 40 pill. Each side
    // is kept at least 1.
    Size pill{fitting.width - 2 * margin, fitting.height - 2 * margin};
    if (pill.width <= 1)
        pill.width = 1;
    if (pill.height <= 1)
        pill.height = 1;

    std::vector<Rect> visible;
    for (const auto& screen : desktop_.screens())
        visible.push_back(screen.visibleFrame);

    Point origin;
    bool above = true;
    if (!anchorRect_) {
        Rect screen = fallbackScreen_ ? *fallbackScreen_ : (visible.empty() ? Rect{} : visible.front());
        origin = OverlayPlacement::bottomCenter(pill, screen, bottomInset);
    } else {
        origin = OverlayPlacement::origin(pill, *anchorRect_, visible, gap);
        // In y-up space this means the pill's bottom is at or above the anchor's top.
        above = origin.y >= anchorRect_->maxY();
    }
    model_.setTextAbove(above);
    panel_->setFrame({origin.x - margin, origin.y - margin, fitting.width, fitting.height});
    updateMousePassThrough();
}

void OverlayController::followActiveWorkspace()
{
    if (!panel_ || !panel_->isVisible() || model_.phase() == OverlayModel::Phase::hidden)
        return;
    // After a workspace change the old anchor is dropped and the pill goes to the bottom of the
    // frontmost window's screen.
    anchorRect_.reset();
    anchorSource_ = "bottom";
    fallbackScreen_ = desktop_.frontmostWindowScreen();
    panelOnActiveWorkspace(1);
    reposition();
    updateMousePassThrough();
}

void OverlayController::checkActuallyVisible()
{
    std::weak_ptr<bool> alive = alive_;
    // The timer is not stored, so hide cannot cancel it. The alive flag and the phase test stop it
    // instead.
    scheduler_.after(visibilityCheckSeconds, [this, alive] {
        auto flag = alive.lock();
        if (!flag || !*flag || !panel_ || model_.phase() == OverlayModel::Phase::hidden)
            return;
        OverlayPanel& panel = *panel_;
        std::vector<std::string> reasons;
        if (!panel.isVisible())
            reasons.push_back("окно не выведено");
        // The check runs at 0.4 s, long after the 0.08 s fade, so an alpha still under 0.9 counts
        // as a fault.
        if (panel.alpha() < 0.9) {
            char text[64];
            std::snprintf(text, sizeof text, "прозрачность %.2f", panel.alpha());
            reasons.push_back(text);
        }
        if (!panel.isOnActiveWorkspace())
            reasons.push_back("не на текущем рабочем столе");
        if (!panel.isExposed())
            reasons.push_back("Linux считает окно закрытым другими");
        if (!panel.isOnScreen())
            reasons.push_back("окно вне экранов");
        Size fitting = panel.fittingSize();
        if (fitting.width < 20 || fitting.height < 20)
            reasons.push_back("пустое содержимое " + whole(fitting.width) + "×" + whole(fitting.height));
        if (reasons.empty())
            return;
        std::string joined;
        for (const auto& reason : reasons)
            joined += (joined.empty() ? "" : ", ") + reason;
        CoreLog::warn("Плашка не видна: " + joined + " · окно " + std::to_string(panel.windowNumber()) + ", уровень "
            + std::to_string(panel.level()) + " — показываю заново");
        // When any reason was found, the panel is forced to full alpha and ordered front again.
        panel.setAlpha(1);
        panel.orderFront();
    });
}

void OverlayController::updateMousePassThrough()
{
    if (!panel_)
        return;
    // Only the pill counts as inside, so clicks on the transparent margin pass through.
    bool inside = panel_->frame().insetBy(margin).contains(desktop_.mouseLocation());
    // Changes the setting only when it is wrong, so a state that is already correct triggers no
    // call.
    if (panel_->ignoresMouse() == inside)
        panel_->setIgnoresMouse(!inside);
    if (!inside)
        model_.setHoveredButton(std::nullopt);
}

void OverlayController::startTicking()
{
    if (tickTimer_)
        scheduler_.cancel(*tickTimer_);
    tickTimer_ = scheduler_.after(tickSeconds, guarded(&OverlayController::tick));
}

void OverlayController::tick()
{
    // The timer is re-armed before the phase test, so the chain keeps running until hide or the
    // destructor cancels it.
    tickTimer_ = scheduler_.after(tickSeconds, guarded(&OverlayController::tick));
    if (model_.phase() != OverlayModel::Phase::recording)
        return;
    model_.setElapsed(scheduler_.clock().now() - model_.startedAt());
    if (panel_) {
        Size fitting = panel_->fittingSize();
        Rect frame = panel_->frame();
        // Re-places the pill only when its ideal size drifts from the frame, for example when the
        // elapsed time gets longer.
        if (fitting.width != frame.width || fitting.height != frame.height)
            reposition();
    }
}

void OverlayController::startMouseTracking()
{
    // An empty list also means both monitors were refused, so the next show tries again.
    if (!mouseMonitors_.empty())
        return;
    for (auto scope : {OverlayDesktop::MonitorScope::global, OverlayDesktop::MonitorScope::local})
        if (auto id = desktop_.addMouseMonitor(scope, guarded(&OverlayController::updateMousePassThrough)))
            mouseMonitors_.push_back(*id);
}

void OverlayController::stopMouseTracking()
{
    for (auto id : mouseMonitors_)
        desktop_.removeMouseMonitor(id);
    mouseMonitors_.clear();
}

} // namespace orvane::overlay
