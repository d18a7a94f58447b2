/*
 * Sends one test error report from the command line and works out the service name used in its
 * confirmation.
 */
#include "app/tools/ReportTools.h"

#include "core/diagnostics/ReportsConsent.h"

namespace orvane::CLITools {

void sendTestReport(ToolContext& context, ReportAccess& access)
{
    context.wait(1.5);
    // Without consent or --report, only a warning is printed and nothing is sent.
    if (!access.allowed) {
        context.console.line(
            "⚠️ отправка отчётов выключена в настройках — включи «"
            + ReportsConsent::settingsTitle() + "» или добавь --report, чтобы проверить отчёты");
        return;
    }
    // Reporting is switched on for this run, the error is filed, and flush(10) waits for it to go
    // out.
    access.reporter.setEnabled(true);
    access.logError(testReportMessage);
    context.wait(1);
    access.reporter.flush(10);
    context.console.line("✅ отправлено — смотри Issues проекта orvane в " + access.serviceName);
}

std::string reportServiceName(std::string_view endpoint)
{
    std::string_view rest = endpoint;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    // A colon is taken as a port only when there is no ']', so a bracketed host keeps its colons.
    if (const auto colon = rest.rfind(':'); colon != std::string_view::npos && rest.find(']') == std::string_view::npos)
        rest = rest.substr(0, colon);
    if (rest.empty())
        return "сервисе отчётов";
    return std::string(rest);
}

} // namespace orvane::CLITools
