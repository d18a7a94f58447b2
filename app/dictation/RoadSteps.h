#pragma once

// The two working steps of the processing road as the controller takes them:
// the transcription step and mode processing, ready for
// `DictationController::setTranscriber` and `setTextProcessor`.

#include <memory>

#include "app/dictation/DictationController.h"
#include "app/dictation/ModeProcessing.h"
#include "app/dictation/TranscriptionStep.h"

namespace orvane::RoadSteps {

DictationController::Transcriber transcriber(std::shared_ptr<const TranscriptionStep> step);
DictationController::TextProcessor textProcessor(ModeProcessing::Services services);

} // namespace orvane::RoadSteps
