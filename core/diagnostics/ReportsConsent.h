#pragma once

// What the application needs around the user's consent to error reports: the
// texts beside the consent switch, the rule for the one-time question after
// the first run, and the two command-line commands that check that reports
// arrive. The question itself is asked by the kit (kit/consent).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/Scheduler.h"
#include "core/diagnostics/ErrorReporter.h"

namespace orvane {

namespace ReportsConsent {

std::string settingsTitle();
std::string onboardingTitle();
std::string explanation();
std::string onboardingExplanation(std::string_view settingsSection);
// The alert: its question, its text and its two buttons, the first the default.
std::string alertQuestion();
std::string alertText();
std::string sendButton();
std::string notNowButton();

// Whether to schedule the one-time question: not asked yet, the onboarding
// finished, and an endpoint configured.
bool shouldAsk(bool onboardingFinished, bool alreadyAsked, bool reportsConfigured);

// Binds the reporter's switch to a consent value for the rest of the process:
// reads it now and again after every change that `observe` reports. A second
// call only warns.
void follow(
    Reporter& reporter, std::function<bool()> consent, const std::function<void(std::function<void()>)>& observe);

} // namespace ReportsConsent

namespace ReportsTestCommands {

struct Host {
    Reporter& reporter;
    Scheduler& scheduler;
    // The user's consent setting: the commands send nothing without it.
    bool consent = false;
    std::function<void(std::string_view line)> print;
    std::function<void()> terminate;
    // What "--crash" does a second later (by default: abort the process).
    std::function<void()> crash;
};

// "--crash" (wins) or "--send-test-report" among the arguments: runs the
// command and returns true (the caller ends its launch); else false.
bool run(const std::vector<std::string>& arguments, Host& host);

} // namespace ReportsTestCommands
} // namespace orvane
