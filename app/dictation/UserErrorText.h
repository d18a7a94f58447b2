#pragma once

// The text the user is shown for a failure: our own errors in their words,
// anything else by its message.

#include <exception>
#include <string>

namespace orvane {

std::string userErrorText(const std::exception_ptr& error);

} // namespace orvane
