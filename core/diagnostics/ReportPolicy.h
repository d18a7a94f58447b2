#pragma once

namespace orvane {

// How often one kind of error report may be sent in one launch: `always` up
// to three times, `oncePerLaunch` once, `never` not at all.
enum class ReportPolicy { always, oncePerLaunch, never };

} // namespace orvane
