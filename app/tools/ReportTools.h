#pragma once

// The test report ("--send-test-report"): one error report filed through the
// log, waited for, and confirmed.

#include <string>

#include "app/tools/ToolContext.h"
#include "core/diagnostics/ErrorReporter.h"

namespace orvane::CLITools {

struct ReportAccess {
    Reporter& reporter;
    // The user's consent to error reports, or "--report" on the command line:
    // without either, nothing is sent.
    bool allowed = false;
    // Where the reports go, as the confirmation names it.
    std::string serviceName;
    // Files the error (the log's error line with the policy `always`).
    std::function<void(std::string_view message)> logError;
};

inline constexpr std::string_view testReportMessage = "Тестовый отчёт из командной строки";

void sendTestReport(ToolContext& context, ReportAccess& access);

// The host of a report endpoint address ("https://key@host/path" gives
// "host"); "сервисе отчётов" when there is none.
std::string reportServiceName(std::string_view endpoint);

} // namespace orvane::CLITools
