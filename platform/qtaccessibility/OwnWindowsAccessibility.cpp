/*
 * Splits each accessibility call by its target: a request for the current process id, or a call on
 * an OwnFocusElement, is answered in process, and anything else goes to the wrapped back-end,
 * which is never asked about our own elements.
 */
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

void OwnWindowsAccessibility::noteFocused(AccessibleElement& element)
{
    if (!dynamic_cast<OwnFocusElement*>(&element))
        others_.noteFocused(element);
}

ElementRef OwnWindowsAccessibility::lastFocused(AccessibleElement& application)
{
    // noteFocused skips our elements, so there is never a remembered focus to return for them.
    if (dynamic_cast<OwnFocusElement*>(&application))
        return nullptr;
    return others_.lastFocused(application);
}

} // namespace orvane
