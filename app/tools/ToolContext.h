#pragma once

// What the tools use of the rest of the application, handed in by whoever
// runs them: the application's tool run passes the real services, the tests
// fakes in virtual time. Tools run on the main thread: `wait` is where the
// main thread's other work (the model manager's updates, the status refresh)
// gets its turn.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/tools/ToolConsole.h"
#include "core/common/Clock.h"
#include "core/engine/AudioClip.h"
#include "core/engine/LLMProvider.h"
#include "core/engine/Transcript.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Mode.h"
#include "core/text/StepPipeline.h"

namespace orvane {
class ModelManager;
}

namespace orvane::CLITools {

// What the dictation's recognition step made of a clip.
struct DictationOutcome {
    enum class Kind { text, rejected, failed, cancelled };
    Kind kind = Kind::cancelled;
    Transcript transcript;              // text and rejected (the raw transcript)
    std::optional<std::string> warning; // text
    std::string reason;                 // rejected
    std::string message;                // failed
    std::string engineID;               // failed
};

struct ToolContext {
    ToolConsole& console;
    ModelManager& models;
    const Clock& clock;
    // A copy of the current settings, read at the moment of use.
    std::function<AppSettings()> settings;
    // Lets `seconds` pass while the main thread's other work runs.
    std::function<void(double seconds)> wait;
    // Returns when the log has written every queued line.
    std::function<void()> flushLog;
    // Reads an audio file as a 16 kHz mono clip; throws what the reader throws.
    std::function<AudioClip(const std::filesystem::path&)> loadAudio;
    // The language-model provider of an id, or nullptr.
    std::function<std::shared_ptr<const LLMProvider>(std::string_view id)> provider;
    // A variable of the process environment, or none.
    std::function<std::optional<std::string>(const std::string& name)> environment;
    // A mode's text steps over a text, as a dictation runs them (no
    // application name); never throws.
    std::function<StepPipeline::Result(const std::string& text, const Mode& mode, const AppSettings& settings)>
        processText;
    // The dictation's recognition step for a clip, with `engineID` as the
    // override; `onEngine` is told of each engine it is about to use.
    std::function<DictationOutcome(const AudioClip& clip, const AppSettings& settings, const std::string& engineID,
        const std::function<void(const std::string&)>& onEngine)>
        transcriptionStep;
};

// The text an error shows the user: its own description, in the user's words
// for our own errors (never their log form).
std::string describeError(const std::exception_ptr& error);

} // namespace orvane::CLITools
