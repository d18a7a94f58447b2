#pragma once

// Turns one recorded clip into text. Chooses the speech engine (a ready
// substitute when the wanted one cannot run or is still being prepared),
// tries the engines of the chosen order one after the other, prefers what a
// decode-while-recording session of the same engine already holds, bounds
// every engine call with a time limit, logs and reports each failure under
// the engines' report policy, and passes the text through the hallucination
// filter. It shows nothing: `onEngine` names each engine just before it is
// tried, and the caller decides what the user sees.
//
// Used by the dictation road, the command that transcribes an audio file and
// the developer command line, all with the same behaviour.
//
// `run` blocks until the outcome is known, so it is called off the UI thread
// (the command line may call it from its only thread); `onEngine`, the
// model-manager questions and the log and report calls happen on the calling
// thread. An engine call that runs out of time is asked to stop through its
// stop token and is left to end on its own thread: the next engine of the
// order starts at once.

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "app/dictation/RoadReports.h"
#include "app/dictation/TranscriptionModels.h"
#include "core/common/Clock.h"
#include "core/engine/AudioClip.h"
#include "core/engine/Transcript.h"
#include "core/services/EngineSelection.h"
#include "core/settings/AppSettings.h"
#include "core/text/LiveChunkedTranscription.h"

namespace orvane {

class TranscriptionStep {
public:
    // An engine gave a non-empty text that the filter accepted (or the filter
    // is off); the transcript's text is the filter's cleaned text.
    struct Text {
        Transcript transcript;
        std::optional<std::string> warning;
        friend bool operator==(const Text&, const Text&);
    };
    // The hallucination filter rejected the text; `raw` is as the engine gave it.
    struct Rejected {
        Transcript raw;
        std::string reason;
        friend bool operator==(const Rejected&, const Rejected&);
    };
    // No engine gave a text, or the text was blank.
    struct Failed {
        std::string message;
        std::string engineID;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    // The caller gave up before a result was obtained.
    struct Cancelled {
        friend bool operator==(const Cancelled&, const Cancelled&) = default;
    };
    using Outcome = std::variant<Text, Rejected, Failed, Cancelled>;

    // Called with an engine id just before that engine is tried.
    using OnEngine = std::function<void(const std::string& engineID)>;
    // Runs `work` with a stop token against a limit in seconds and the
    // caller's stop request: its transcript, else OrvaneError::timeout (the
    // work's token is then requested to stop) or OrvaneError::cancelled. The
    // default is `withTimeout`.
    using TimeLimit = std::function<Transcript(
        double seconds, std::function<Transcript(std::stop_token)> work, std::stop_token caller)>;

    static constexpr double localLimitSeconds = 120;
    static constexpr double wholeClipFloorSeconds = 20;
    static constexpr int descriptionLimit = 90;
    static constexpr int hintLimit = 400;
    static constexpr const char* noSpeech = "Речь не распознана.";

    explicit TranscriptionStep(TranscriptionModels& models, const Clock& clock = SystemClock::shared(),
        TimeLimit limit = {}, RoadReports reports = RoadReports::process());

    // Never throws. `engineOverride` replaces the settings' active engine as
    // the wanted one; `live` is the recording's decode-while-recording session,
    // owned by the call from now on (finished at most once, cancelled on every
    // return); `liveRecording` goes unchanged to its finish.
    Outcome run(AudioClip clip, const AppSettings& settings, const std::optional<std::string>& engineOverride,
        std::shared_ptr<LiveChunkedTranscription> live, std::optional<std::vector<float>> liveRecording,
        const OnEngine& onEngine, std::stop_token stop = {}) const;

private:
    std::string name(const std::string& id) const;
    std::string substitutionText(
        const EngineSelection::Substitution& substitution, const ModelManager::Status& wantedStatus) const;
    std::string failedText(const std::string& primary, const std::string& used, const std::exception_ptr& error) const;
    Outcome filtered(
        Transcript transcript, double duration, const AppSettings& settings, std::optional<std::string> warning) const;

    TranscriptionModels& models_;
    const Clock& clock_;
    TimeLimit limit_;
    RoadReports reports_;
};

} // namespace orvane
