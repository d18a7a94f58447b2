/*
 * Tracks open windows and a hold count to decide when the application is regular and when it
 * returns to the tray, and drives activation through the Desktop and Scheduler interfaces. A
 * window leaves the set either through the desktop's close callback or through untrack; both end
 * in closed, which drops the watch. Once no window and no hold remain, closed sets the accessory
 * policy and may hide the application, and release does the same when the last hold goes.
 */
#include "core/diagnostics/AppWindowsModel.h"

namespace orvane {

AppWindowsModel::AppWindowsModel(Desktop& desktop, Scheduler& scheduler)
    : desktop_(desktop)
    , scheduler_(scheduler)
{
}

void AppWindowsModel::track(WindowId window)
{
    if (!windows_.insert(window).second)
        return;
    // The callback captures this, so the model must outlive the watch; closed removes it.
    desktop_.watchClose(window, [this, window] { closed(window); });
}

void AppWindowsModel::untrack(WindowId window)
{
    closed(window);
}

void AppWindowsModel::closed(WindowId window)
{
    // A window that is not tracked, or has already closed, is ignored, so the close callback and
    // untrack may both arrive for the same window.
    if (windows_.erase(window) == 0)
        return;
    desktop_.unwatchClose(window);
    if (windows_.empty() && holds_ == 0) {
        desktop_.setPolicy(ActivationPolicy::accessory);
        if (hidesAppWhenLastCloses)
            desktop_.hideApplication();
    }
}

void AppWindowsModel::hold()
{
    ++holds_;
    desktop_.setPolicy(ActivationPolicy::regular);
}

void AppWindowsModel::release()
{
    if (holds_ == 0)
        return;
    --holds_;
    if (holds_ == 0 && windows_.empty()) {
        desktop_.setPolicy(ActivationPolicy::accessory);
        if (hidesAppWhenLastCloses)
            desktop_.hideApplication();
    }
}

void AppWindowsModel::returnToMenuBarIfIdle()
{
    if (isIdle())
        desktop_.setPolicy(ActivationPolicy::accessory);
}

void AppWindowsModel::show(WindowId window)
{
    track(window);
    desktop_.setPolicy(ActivationPolicy::regular);
    desktop_.bringToFront(window);
    scheduler_.post([this, window] { activate(window); });
}

void AppWindowsModel::activate(std::optional<WindowId> window, std::function<void()> done)
{
    // Counting from the request, finish comes after 0.15 s if the application is then active.
    // Otherwise activation is forced and finish comes 0.1 s later. Each scheduled step captures
    // this, so the model must outlive them.
    auto afterRequest = [this, window, done] {
        scheduler_.after(0.15, [this, window, done] {
            if (desktop_.isActive()) {
                finish(window, done);
                return;
            }
            desktop_.forceActivation();
            scheduler_.after(0.1, [this, window, done] { finish(window, done); });
        });
    };
    if (desktop_.policy() != ActivationPolicy::regular) {
        desktop_.setPolicy(ActivationPolicy::regular);
        // The request waits 0.1 s after the policy change.
        scheduler_.after(0.1, [this, afterRequest] {
            desktop_.requestActivation();
            afterRequest();
        });
    } else {
        desktop_.requestActivation();
        afterRequest();
    }
}

void AppWindowsModel::finish(std::optional<WindowId> window, const std::function<void()>& done)
{
    // A window that closed meanwhile is simply not brought forward: the
    // desktop answers false for it.
    if (window)
        desktop_.bringToFront(*window);
    if (done)
        done();
}

} // namespace orvane
