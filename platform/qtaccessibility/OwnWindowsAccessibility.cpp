#include "platform/qtaccessibility/OwnWindowsAccessibility.h"

#include <unistd.h>

#include "platform/qtaccessibility/OwnFocusElement.h"

namespace orvane {

OwnWindowsAccessibility::OwnWindowsAccessibility(Accessibility& others)
    : others_(others)
{
}

ElementRef OwnWindowsAccessibility::application(std::int32_t pid)
{
    if (pid == static_cast<std::int32_t>(::getpid()))
        return OwnFocusElement::application();
    return others_.application(pid);
}

void OwnWindowsAccessibility::wake(AccessibleElement& application, bool enhanced)
{
    if (!dynamic_cast<OwnFocusElement*>(&application))
        others_.wake(application, enhanced);
}

} // namespace orvane
