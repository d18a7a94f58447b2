#pragma once

// The overlay controller as the dictation controller drives it.

#include "app/dictation/OverlayPresenting.h"
#include "app/overlay/logic/OverlayController.h"

namespace orvane {

class OverlayPresenter final : public OverlayPresenting {
public:
    // `controller` outlives the presenter.
    explicit OverlayPresenter(overlay::OverlayController& controller)
        : controller_(controller)
    {
    }

    OverlayModel& model() override { return controller_.model(); }
    void update(OverlayModel::Phase phase) override { controller_.update(phase); }
    void hide() override { controller_.hide(); }
    void hide(double afterSeconds) override { controller_.hide(afterSeconds); }
    // The caret, the field's frame, its role and whether it takes text choose the anchor.
    void setAnchor(const std::optional<FocusContext>& context, OverlayAnchor preference) override
    {
        controller_.setAnchor(context, preference);
    }

private:
    overlay::OverlayController& controller_;
};

} // namespace orvane
