/*
 * Wraps a shared TranscriptionStep and a set of ModeProcessing services as the callable types
 * DictationController takes.
 */
#include "app/dictation/RoadSteps.h"

namespace orvane::RoadSteps {

DictationController::Transcriber transcriber(std::shared_ptr<const TranscriptionStep> step)
{
    // The closure holds the shared_ptr, so the step lives as long as any copy of the transcriber.
    // Each call moves its by-value arguments on into run.
    return [step = std::move(step)](AudioClip clip, const AppSettings& settings,
               const std::optional<std::string>& engineOverride, std::shared_ptr<LiveChunkedTranscription> live,
               std::optional<std::vector<float>> liveRecording, const TranscriptionStep::OnEngine& onEngine,
               std::stop_token stop) {
        return step->run(std::move(clip), settings, engineOverride, std::move(live), std::move(liveRecording), onEngine,
            std::move(stop));
    };
}

DictationController::TextProcessor textProcessor(ModeProcessing::Services services)
{
    // The services are stored in the closure once and passed to every ModeProcessing::run call.
    return [services = std::move(services)](const std::string& text, const Mode& mode,
               const std::optional<std::string>& appName, const AppSettings& settings, std::function<void()> willRunAI,
               std::stop_token stop) {
        return ModeProcessing::run(text, mode, appName, settings, services, willRunAI, stop);
    };
}

} // namespace orvane::RoadSteps
