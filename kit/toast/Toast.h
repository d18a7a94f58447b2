#pragma once

// A short notice near the bottom of the screen under the mouse, above every
// window, that never takes the focus and lets clicks through: it fades in,
// stays for a time that grows with its detail, fades out and removes itself.
// Only one is on screen; a new one replaces the old one at once. Every toast
// is also announced to assistive technologies. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "core/common/Scheduler.h"
#include "kit/panel/FloatingPanel.h"

namespace orvane::kit {

class Toast {
public:
    // The scheduler that times the notices (the application's QtScheduler);
    // must outlive every toast.
    static void setScheduler(Scheduler& scheduler);
    // The application ends: the notice on screen goes at once and the
    // scheduler is forgotten (a notice shown later stays until replaced).
    static void reset();
    static void show(const std::string& title, const std::optional<std::string>& detail, const std::string& symbol);

    // The notice on screen, if any (tests).
    static Toast* current();
    FloatingPanel& panel() { return *panel_; }
    const std::string& announcement() const { return announcement_; }
    ~Toast();

private:
    Toast(std::unique_ptr<FloatingPanel> panel, std::string announcement);
    static void fadeOut(const std::shared_ptr<Toast>& toast);

    std::unique_ptr<FloatingPanel> panel_;
    std::string announcement_;
};

} // namespace orvane::kit
