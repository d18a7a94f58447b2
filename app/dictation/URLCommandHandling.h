#pragma once

// What the dictation controller does with a command of the application's URL
// scheme, in each of its states. Links come from other applications, so their
// texts (sender, mode name) are cut and escaped before they reach the log or
// the pill.

#include <optional>
#include <string>

#include "app/dictation/DictationState.h"
#include "core/common/Uuid.h"
#include "core/queries/URLCommand.h"
#include "core/settings/AppSettings.h"

namespace orvane {

// The operations of the controller that URL commands drive.
class URLCommandTarget {
public:
    virtual ~URLCommandTarget() = default;
    virtual DictationState state() const = 0;
    // A fresh copy of the current settings.
    virtual AppSettings settings() const = 0;
    virtual void stop() = 0;
    virtual void togglePause() = 0;
    virtual void cancel(bool silent) = 0;
    virtual void switchMode(const Uuid& id) = 0;
    virtual void start(std::optional<Uuid> modeOverride, bool byHotkey) = 0;
    // An error in the pill (hidden after 5 s unless it offers retry).
    virtual void showError(const std::string& text, bool canRetry) = 0;
    // The pill's message line, leaving its phase as it is.
    virtual void showMessage(const std::string& text) = 0;
    // Brings the application to the front.
    virtual void activateApplication() = 0;
    // Asks the host to open a window ("settings"); nothing without a handler.
    virtual void openWindow(const std::string& identifier) = 0;
};

namespace URLCommandHandling {

// "toggle(<mode>)", "start(<mode>)" ("toggle", "start" without a mode),
// "stop", "pause", "cancel", "settings"; the mode made safe for the log.
std::string textualForm(const URLCommand& command);

// Runs the command against the target; `source` is the sender's name when known.
void handle(URLCommandTarget& target, const URLCommand& command, const std::optional<std::string>& source);

} // namespace URLCommandHandling
} // namespace orvane
