/*
 * Installs a sink for the core's log for the rest of the process that passes each message to the
 * application's log at the same level; errors are always reported, under the group "core".
 */
#include "app/shell/AppLogging.h"

#include "core/common/CoreLog.h"
#include "core/diagnostics/Log.h"

namespace orvane::AppLogging {

void install()
{
    CoreLog::setSink([](CoreLog::Level level, std::string_view message) {
        switch (level) {
        case CoreLog::Level::info: Log::info(message); break;
        case CoreLog::Level::warn: Log::warn(message); break;
        case CoreLog::Level::error: Log::error(message, ReportPolicy::always, "core", 0); break;
        }
    });
}

} // namespace orvane::AppLogging
