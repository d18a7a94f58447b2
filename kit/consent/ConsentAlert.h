#pragma once

// The one-time question about error reports, as a modal message box in front
// of other applications. Main thread only.

#include <QMessageBox>
#include <functional>

#include "core/common/Scheduler.h"
#include "kit/windows/AppWindows.h"

namespace orvane::kit::ConsentAlert {

// Builds the alert: the question, the text, "Send Reports" (the default) and
// "Not Now".
std::unique_ptr<QMessageBox> make();
// Shows the alert modally; true when the user chose to send reports.
bool askOnce();

// When not asked yet, the onboarding finished and reports are configured:
// after `delaySeconds`, activates the application, asks, hands the answer to
// `save`, and returns to the tray when no window is open and no hold taken.
// Returns whether the question was scheduled. `ask` replaces the modal alert
// (tests).
bool askOnceIfNeeded(bool onboardingFinished, bool alreadyAsked, bool reportsConfigured, double delaySeconds,
    Scheduler& scheduler, AppWindows& windows, std::function<void(bool)> save, std::function<bool()> ask = nullptr);

} // namespace orvane::kit::ConsentAlert
