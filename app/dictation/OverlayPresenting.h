#pragma once

// How the dictation controller drives the pill: its model, its phase, hiding
// (now or later) and where it appears next. The overlay controller is the one
// implementation; tests use a fake.

#include <optional>
#include <string>

#include "app/overlay/logic/OverlayModel.h"
#include "core/settings/SettingsSections.h"
#include "platform/input/FocusContext.h"

namespace orvane {

using overlay::OverlayModel;

class OverlayPresenting {
public:
    virtual ~OverlayPresenting() = default;
    virtual OverlayModel& model() = 0;
    virtual void update(OverlayModel::Phase phase) = 0;
    virtual void hide() = 0;
    virtual void hide(double afterSeconds) = 0;
    // Where the next show places the pill.
    virtual void setAnchor(const std::optional<FocusContext>& context, OverlayAnchor preference) = 0;

    // A short success message: hidden after `hideAfter` seconds. Leaves the
    // retry flag and the words on offer as they are.
    void showDone(const std::string& text, double hideAfter)
    {
        OverlayModel& m = model();
        m.setMessage(text);
        m.setPendingText(std::nullopt);
        m.setCanInsert(false);
        update(OverlayModel::Phase::done);
        hide(hideAfter);
    }
};

} // namespace orvane
