/*
 * Supplies the texts around the consent switch, all passed through KitStrings::localized, and the
 * rule for when to ask. follow ties the reporter's on/off state to a consent source for the rest
 * of the process. ReportsTestCommands::run handles "--crash" and "--send-test-report". It first
 * requires a configured reporter and then the user's consent, and only then enables the reporter
 * and crashes or sends one report.
 */
#include "core/diagnostics/ReportsConsent.h"

#include "core/diagnostics/KitStrings.h"
#include "core/diagnostics/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <source_location>

namespace orvane {

namespace ReportsConsent {

namespace {

// The English text is also the localisation key.
constexpr std::string_view explanationKey
    = "If something breaks, the developer gets a technical report: computer model, versions, app state, event "
      "log. Your texts, recordings and files are never sent.";

// Process-wide. follow sets it and nothing clears it, so only the first call binds a reporter.
std::atomic<bool> following{false};

// Applies the current consent, then registers itself with observe, so each reported change applies
// the value again and re-registers. The shared pointers keep both functions alive across these
// callbacks. The reporter is held by reference, so it must outlive them.
void track(Reporter& reporter, std::shared_ptr<std::function<bool()>> consent,
    std::shared_ptr<std::function<void(std::function<void()>)>> observe)
{
    reporter.setEnabled((*consent)());
    (*observe)([&reporter, consent, observe] { track(reporter, consent, observe); });
}

} // namespace

std::string settingsTitle()
{
    return KitStrings::localized("Send error reports");
}

std::string onboardingTitle()
{
    return KitStrings::localized("Help improve %@", Log::appName());
}

std::string explanation()
{
    return KitStrings::localized(explanationKey);
}

std::string onboardingExplanation(std::string_view settingsSection)
{
    // The settings section name fills the "%@" placeholder.
    return explanation() + " " + KitStrings::localized("You can turn this off in Settings → %@.", settingsSection);
}

std::string alertQuestion()
{
    return onboardingTitle() + "?";
}

std::string alertText()
{
    return explanation() + " " + KitStrings::localized("You can change this in Settings.");
}

std::string sendButton()
{
    return KitStrings::localized("Send Reports");
}

std::string notNowButton()
{
    return KitStrings::localized("Not Now");
}

bool shouldAsk(bool onboardingFinished, bool alreadyAsked, bool reportsConfigured)
{
    // All three must hold: not asked before, onboarding done, and reports configured.
    return !alreadyAsked && onboardingFinished && reportsConfigured;
}

void follow(
    Reporter& reporter, std::function<bool()> consent, const std::function<void(std::function<void()>)>& observe)
{
    // exchange returns the old value, so any later or concurrent call sees true and only logs a
    // warning.
    if (following.exchange(true)) {
        Log::warn("ReportsConsent.follow вызван второй раз — игнорирую");
        return;
    }
    track(reporter, std::make_shared<std::function<bool()>>(std::move(consent)),
        std::make_shared<std::function<void(std::function<void()>)>>(observe));
}

} // namespace ReportsConsent

namespace ReportsTestCommands {

bool run(const std::vector<std::string>& arguments, Host& host)
{
    // Both flags are found anywhere in the arguments. Crash is handled first below, so it wins
    // when both are given.
    const bool crash = std::find(arguments.begin(), arguments.end(), "--crash") != arguments.end();
    const bool testReport = std::find(arguments.begin(), arguments.end(), "--send-test-report") != arguments.end();
    if (!crash && !testReport)
        return false;
    auto print = [&host](std::string_view line) {
        if (host.print)
            host.print(line);
    };
    // Without a configured reporter, the command prints why, ends the launch, and still returns
    // true.
    if (!host.reporter.isConfigured()) {
        print("⚠️ у приложения нет адреса сервиса отчётов (DSN) — отчёты не отправляются, проверять "
              "нечего\n");
        if (host.terminate)
            host.terminate();
        return true;
    }
    // Reports leave the machine only with the user's consent, tests included.
    if (!host.consent) {
        // Consent is checked before the reporter is enabled, so nothing is sent without it.
        print("⚠️ отправка отчётов выключена в настройках — включи «"
            + ReportsConsent::settingsTitle() + "», чтобы проверить отчёты\n");
        if (host.terminate)
            host.terminate();
        return true;
    }
    host.reporter.setEnabled(true);
    if (crash) {
        Log::info("Падение по команде --crash");
        // Uses host.crash when set, otherwise writes to stderr and aborts. The command returns
        // true without calling terminate, so the process keeps running until the scheduled crash a
        // second later.
        auto fatal = host.crash ? host.crash : [] {
            std::fputs("Проверка отчёта о падении (--crash)\n", stderr);
            std::abort();
        };
        host.scheduler.after(1.0, fatal);
        return true;
    }
    // The line goes to the log; the report to this command's reporter (the
    // process's one in the application), grouped by this file and line.
    constexpr std::string_view message = "Тестовый отчёт из командной строки";
    // The same location is used for the log call and the report group, so both name the same line.
    const auto where = std::source_location::current();
    // The never policy keeps this log line from becoming a report of its own. The explicit report
    // below uses always.
    Log::error(message, ReportPolicy::never, where);
    host.reporter.report(message, Reporter::Level::error,
        "diagnostics/ReportsConsent.cpp:" + std::to_string(where.line()), {}, ReportPolicy::always);
    // Waits up to 10 seconds for the report to leave, but only when the reporter ended up enabled.
    if (host.reporter.isEnabled())
        host.reporter.flush(10);
    std::string line = "✅ отправлено — смотри список ошибок проекта в сервисе отчётов (окружение "
        + host.reporter.environment() + ")";
    // Adds a warning line when the environment is "production".
    if (host.reporter.environment() == "production")
        line += ": копия не из папки сборки — отчёт выглядит как от пользователя";
    print(line + "\n");
    if (host.terminate)
        host.terminate();
    return true;
}

} // namespace ReportsTestCommands
} // namespace orvane
