/*
 * Finds the application object of a process by walking the desktop's children one by one and
 * comparing their process ids. Errors from each call are cleared and the scan goes on.
 */
#include "platform/atspi/AtspiApplications.h"

#include <atspi/atspi.h>

namespace orvane::AtspiApplications {

AtspiAccessible* find(pid_t pid)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    AtspiAccessible* found = nullptr;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
        g_clear_error(&error);
        if (!app)
            continue;
        const guint appPid = atspi_accessible_get_process_id(app, &error);
        g_clear_error(&error);
        // The matching child's reference goes to the caller; every other child is released here.
        if (static_cast<pid_t>(appPid) == pid)
            found = app;
        else
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

} // namespace orvane::AtspiApplications
