#pragma once

// The application's log receives what the core libraries write (settings
// that do not read, storage failures, …): into its file and the system log,
// and errors into the error reports, instead of standard error alone.

namespace orvane::AppLogging {

// Routes the core's messages into the application's log for the rest of the process.
void install();

} // namespace orvane::AppLogging
