/*
 * Applies URL-scheme commands to a URLCommandTarget. handle first checks that URL control is
 * enabled in settings, then logs the sender and the command's textual form. Stop, pause and cancel
 * act only while recording, and settings always acts. Toggle and start go through startOrToggle,
 * which resolves a named mode before anything else. Every sender and mode name passes through
 * UntrustedText::sanitized before it reaches the log or the pill.
 */
#include "app/dictation/URLCommandHandling.h"

#include "app/dictation/UntrustedText.h"
#include "core/diagnostics/Log.h"
#include "core/queries/SettingsQueries.h"

namespace orvane::URLCommandHandling {

namespace {

std::string_view caseName(URLCommand::Kind kind)
{
    switch (kind) {
    case URLCommand::Kind::toggle: return "toggle";
    case URLCommand::Kind::start: return "start";
    case URLCommand::Kind::stop: return "stop";
    case URLCommand::Kind::pause: return "pause";
    case URLCommand::Kind::cancel: return "cancel";
    case URLCommand::Kind::settings: return "settings";
    }
    return "?";
}

void startOrToggle(URLCommandTarget& target, const URLCommand& command, const std::optional<std::string>& source)
{
    std::optional<Uuid> modeID;
    if (const auto& name = command.mode()) {
        const auto mode = SettingsQueries::modeNamed(target.settings(), *name);
        // An unknown mode ends the command before any state change, whatever the current state.
        if (!mode) {
            const std::string text
                = "Режим «" + UntrustedText::sanitized(*name) + "» не найден — проверь название в ссылке.";
            // A running dictation keeps its pill: the error becomes its
            // message line instead of replacing (and later hiding) it while
            // the microphone goes on.
            if (target.state() == DictationState::idle)
                target.showError(text, false);
            else
                target.showMessage(text);
            return;
        }
        modeID = mode->id;
    }

    // Outside idle, only recording reacts: toggle stops it, start with a mode switches to that
    // mode, and start without a mode does nothing. Any other non-idle state ignores the command.
    if (const DictationState state = target.state(); state != DictationState::idle) {
        if (state != DictationState::recording)
            return;
        if (command.kind() == URLCommand::Kind::toggle)
            target.stop();
        else if (modeID)
            target.switchMode(*modeID);
        return;
    }

    target.start(modeID, false);
    // The state is read again because start may not reach recording. The sender note appears only
    // when it did.
    if (source && target.state() == DictationState::recording)
        target.showMessage("Запись по ссылке из «" + UntrustedText::sanitized(*source) + "»");
}

} // namespace

std::string textualForm(const URLCommand& command)
{
    std::string text(caseName(command.kind()));
    if (command.mode())
        text.append("(").append(UntrustedText::sanitized(*command.mode())).append(")");
    return text;
}

void handle(URLCommandTarget& target, const URLCommand& command, const std::optional<std::string>& source)
{
    // The settings are a fresh copy on each call, so turning URL control off takes effect on the
    // next link.
    if (!target.settings().general.allowURLControl) {
        Log::info("Ссылка orvane:// пропущена — управление ссылками выключено в настройках");
        return;
    }
    Log::info("Ссылка orvane:// от " + (source ? UntrustedText::sanitized(*source) : std::string("?")) + ": "
        + textualForm(command));

    // Read once, before the switch, and used only by stop, pause and cancel.
    const bool recording = target.state() == DictationState::recording;
    switch (command.kind()) {
    case URLCommand::Kind::stop:
        if (recording)
            target.stop();
        break;
    case URLCommand::Kind::pause:
        if (recording)
            target.togglePause();
        break;
    case URLCommand::Kind::cancel:
        if (recording)
            target.cancel(false);
        break;
    case URLCommand::Kind::settings:
        // The application is activated before the settings window is requested.
        target.activateApplication();
        target.openWindow("settings");
        break;
    case URLCommand::Kind::toggle:
    case URLCommand::Kind::start: startOrToggle(target, command, source); break;
    }
}

} // namespace orvane::URLCommandHandling
