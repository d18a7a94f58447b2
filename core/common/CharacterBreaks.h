#pragma once

// The ICU iterator over user-perceived characters (root locale), created once
// per thread: creating one costs far more than walking a short text with it.

#include <unicode/brkiter.h>

namespace orvane {

// Null when ICU cannot create one. The caller sets its text before use and
// must not keep it across calls that may use it too.
icu::BreakIterator* characterBreakIterator();

} // namespace orvane
