#pragma once

// Owns the recording pill: its model and the floating panel that shows it.
// Chooses where the pill goes (caret, focused field, mouse or the bottom of a
// screen), shows it with a short fade, keeps it placed while its content
// changes, hides it at once or after a delay, follows the active workspace,
// checks shortly after each show that it is really visible, and lets clicks
// through everywhere but over the pill. Main thread only.

#include "app/overlay/logic/OverlayDesktop.h"
#include "app/overlay/logic/OverlayModel.h"
#include "core/common/Scheduler.h"
#include "core/settings/StoredEnums.h"
#include "platform/input/FocusContext.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::overlay {

// The fields of the focus context that choose the anchor; rectangles in
// accessibility space (origin at the top-left of the primary screen, y down).
struct AnchorContext {
    std::optional<Rect> caretRect;
    std::optional<Rect> elementRect;
    std::optional<std::string> role;
    bool isTextInput = false;
    friend bool operator==(const AnchorContext&, const AnchorContext&) = default;

    static AnchorContext from(const FocusContext& focus);
};

class OverlayController {
public:
    static constexpr double margin = 16;
    static constexpr double gap = 8;
    static constexpr double bottomInset = 80;
    static constexpr double fadeSeconds = 0.08;
    static constexpr double visibilityCheckSeconds = 0.4;
    static constexpr double tickSeconds = 0.25;

    OverlayController(OverlayDesktop& desktop, Scheduler& scheduler);
    ~OverlayController();
    OverlayController(const OverlayController&) = delete;
    OverlayController& operator=(const OverlayController&) = delete;

    OverlayModel& model() { return model_; }

    // Chooses the anchor of the next placement; a shown pill stays put.
    void setAnchor(const std::optional<FocusContext>& context, OverlayAnchor preference);
    // The same from the four fields the choice reads.
    void setAnchorContext(const std::optional<AnchorContext>& context, OverlayAnchor preference);
    // Sets the phase and shows, re-places or hides the pill.
    void update(OverlayModel::Phase phase);
    void hide();
    // Hides after the delay unless the pill is shown again first. A negative
    // or non-finite delay counts as zero.
    void hide(double afterSeconds);

    const std::optional<Rect>& anchorRect() const { return anchorRect_; }
    const std::string& anchorSource() const { return anchorSource_; }
    OverlayPanel* panel() const { return panel_.get(); }

private:
    OverlayPanel& ensurePanel();
    void show();
    void showStep();
    void reposition();
    OverlayPanel& panelOnActiveWorkspace(double alpha);
    void followActiveWorkspace();
    void checkActuallyVisible();
    void updateMousePassThrough();
    void startTicking();
    void tick();
    void startMouseTracking();
    void stopMouseTracking();
    void cancelHide();
    double primaryHeight() const;
    // Runs `work` later only while this controller exists.
    Task guarded(void (OverlayController::*work)());

    OverlayDesktop& desktop_;
    Scheduler& scheduler_;
    OverlayModel model_;
    std::unique_ptr<OverlayPanel> panel_;
    std::optional<Rect> anchorRect_;
    std::string anchorSource_ = "bottom";
    std::optional<Rect> fallbackScreen_;
    std::optional<Scheduler::TimerId> hideTask_;
    std::optional<Scheduler::TimerId> tickTimer_;
    std::vector<OverlayDesktop::MonitorId> mouseMonitors_;
    bool observingWorkspace_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane::overlay
