#pragma once

// The accessibility service over AT-SPI2 (libatspi). Calls are synchronous
// and bounded by a 0.25 s D-Bus time-out; properties are read fresh from the
// application each time (the library's cache keeps only the states, which
// are read afresh too: it stays current only while its events are
// dispatched). The focus changes are followed from the first focus noted on.
// Offsets are converted to UTF-16 units from the target's own: Qt counts in
// UTF-16 units, every other toolkit in code points.

#include <memory>

#include "platform/Accessibility.h"

namespace orvane {

class AtspiFocusTracker;

class AtspiAccessibility final : public Accessibility {
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;
    AtspiAccessibility(const AtspiAccessibility&) = delete;
    AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

    bool isTrusted() override;
    ElementRef application(std::int32_t pid) override;
    // AT-SPI applications expose their whole tree once accessibility is on for
    // the session: nothing to ask of them one by one.
    void wake(AccessibleElement&, bool) override { }
    void noteFocused(AccessibleElement& element) override;
    ElementRef lastFocused(AccessibleElement& application) override;

    // Switches accessibility on for the session (org.a11y.Status.IsEnabled).
    // Applications started before read it only at their next start. False
    // when the session has no accessibility bus.
    static bool switchOnForSession();
    static bool isOnForSession();

private:
    std::unique_ptr<AtspiFocusTracker> tracker_;
};

} // namespace orvane
