#pragma once

// Reading what an X11 window says of itself (EWMH and ICCCM properties),
// shared by the frontmost-application and running-application readers.

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ActiveApplication.h"

namespace orvane::X11Windows {

// A property as a list of 32-bit values (at most `length` of them); none when
// the window has no such property of that type.
std::optional<std::vector<unsigned long>> longs(Display* d, Window w, const char* name, Atom type, long length = 64);
// A property of 8-bit format as text; empty when absent.
std::string text(Display* d, Window w, const char* name);
// Whether the window carries a class hint.
bool hasClass(Display* d, Window w);
// Whose window it is: process id, desktop-entry id (else the class hint's
// name), class and a name for display; none when it tells none of these.
std::optional<ActiveApplication> describe(Display* d, Window window);

} // namespace orvane::X11Windows
