/*
 * Builds the default RoadReports, whose two callbacks forward to the process-wide reporter and
 * log.
 */
#include "app/dictation/RoadReports.h"

#include "core/diagnostics/Log.h"

namespace orvane {

RoadReports RoadReports::process()
{
    return RoadReports{
        [](std::string_view message, Reporter::Level level, std::string_view group, ReportPolicy policy) {
            // The empty braces pass no extra context.
            ErrorReporter::report(message, level, group, {}, policy);
        },
        [](std::string_view message, ReportPolicy policy, std::source_location where) {
            // The caller's location is forwarded, so grouping follows the call site.
            Log::error(message, policy, where);
        },
    };
}

} // namespace orvane
