#pragma once

// Accessibility that answers for this process's own windows in process, and
// asks the wrapped back-end about every other application. A dictation into a
// field of one of our windows (the onboarding's test field, a settings text
// box) then reads the focus and inserts like into any other application's.
// Main thread only.

#include "platform/Accessibility.h"

namespace orvane {

class OwnWindowsAccessibility final : public Accessibility {
public:
    explicit OwnWindowsAccessibility(Accessibility& others);

    bool isTrusted() override { return others_.isTrusted(); }
    ElementRef application(std::int32_t pid) override;
    void wake(AccessibleElement& application, bool enhanced) override;
    // Our own windows keep their focus through our grab: asked of the others only.
    void noteFocused(AccessibleElement& element) override;
    ElementRef lastFocused(AccessibleElement& application) override;

private:
    Accessibility& others_;
};

} // namespace orvane
