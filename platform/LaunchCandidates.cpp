/*
 * Tries each command in turn and stops at the first that launches; the messages of the failed ones
 * are joined with "; " into the thrown error.
 */
#include "platform/LaunchCandidates.h"

#include "core/common/OrvaneError.h"

namespace orvane::LaunchCandidates {

void launchFirst(ProcessLauncher& launcher, const std::vector<Command>& candidates)
{
    std::string failures;
    for (const Command& command : candidates) {
        try {
            launcher.launchDetached(command);
            return;
        } catch (const OrvaneError& error) {
            failures += (failures.empty() ? "" : "; ") + error.message();
        }
    }
    // An empty list gives "no command".
    throw OrvaneError::engineUnavailable(failures.empty() ? std::string("no command") : failures);
}

} // namespace orvane::LaunchCandidates
