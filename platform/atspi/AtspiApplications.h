#pragma once

// The running applications on the accessibility bus.

#include <sys/types.h>

typedef struct _AtspiAccessible AtspiAccessible;

namespace orvane::AtspiApplications {

// The application object of the process `pid` on the desktop's
// accessibility bus, as a new reference the caller releases with
// g_object_unref; nullptr when the process has none. The library must be
// initialised.
AtspiAccessible* find(pid_t pid);

} // namespace orvane::AtspiApplications
