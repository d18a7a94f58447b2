#pragma once

// The text logs and error reports describe an `OrvaneError` with:
// "OrvaneError.<case>" and only the payload that is safe to keep. A server's
// message, a response body (only its length in characters) and a storage
// error's text stay out. `Log::describe` uses it for every `OrvaneError`.

#include <string>

#include "core/common/OrvaneError.h"

namespace orvane {

std::string logDescription(const OrvaneError& error);

} // namespace orvane
