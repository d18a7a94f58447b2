#pragma once

// Where the dictation road files its error reports: by default the process's
// reporter and the log; tests keep them in a list instead.

#include <functional>
#include <source_location>
#include <string_view>

#include "core/diagnostics/ErrorReporter.h"
#include "core/diagnostics/ReportPolicy.h"

namespace orvane {

struct RoadReports {
    // A report without a log line.
    using Report = std::function<void(
        std::string_view message, Reporter::Level level, std::string_view group, ReportPolicy policy)>;
    // An ERROR line in the log that files a report grouped by its call site.
    using Error = std::function<void(std::string_view message, ReportPolicy policy, std::source_location where)>;

    Report report;
    Error error;

    // ErrorReporter::report with no extra context, and Log::error.
    static RoadReports process();
};

} // namespace orvane
