#pragma once

// The engines as the application runs them: the registry's dependencies
// composed from the real pieces. Whisper and Parakeet keep their models in
// the support folder and fetch them from the model hub; both cut recordings
// with the voice-activity gate, and Whisper joins its chunks with the chunk
// assembly; the system recogniser uses the pocketsphinx models installed in
// the support folder or on the system.

#include <filesystem>
#include <memory>
#include <string>

#include "core/common/Clock.h"
#include "core/common/Scheduler.h"
#include "engines/common/SpeechGate.h"
#include "engines/manager/BackgroundWork.h"
#include "engines/manager/ModelManager.h"
#include "engines/registry/EngineRegistry.h"
#include "engines/sherpa/ParakeetRecognizer.h"
#include "engines/whisper/WhisperPipeline.h"
#include "platform/SpellChecker.h"

namespace orvane {

struct EngineEnvironment {
    // Models lie in "<supportFolder>/Models/<family>" (XdgPaths::supportFolder() in the application).
    std::filesystem::path supportFolder;
    // The model hub's address; empty: HubClient::defaultEndpoint() (the public
    // hub, or $ORVANE_MODEL_HUB when set).
    std::string hubEndpoint;
    // The API keys of the cloud engines; none: no cloud back-ends.
    KeychainStore* keys = nullptr;
    // The voice-activity gate; none: the application's one Silero gate.
    SpeechGate* gate = nullptr;
    // The dictionary used where chunks are joined; none: no word is lowered at seams.
    SpellChecker* spelling = nullptr;
    // The system clock when none.
    const Clock* clock = nullptr;
    // How model files become runtimes; empty: whisper.cpp and sherpa-onnx.
    WhisperPipelineLoader whisperLoader;
    ParakeetLoader parakeetLoader;
};

namespace EngineRegistry {

// Everything the registry needs to build the nine back-ends. The pieces named
// in the environment must outlive what is built from the result.
Dependencies dependencies(const EngineEnvironment& environment);

// The model manager over the back-ends of `dependencies(environment)`.
std::unique_ptr<ModelManager> makeModelManager(
    const EngineEnvironment& environment, Scheduler& ui, BackgroundWork& work);

} // namespace EngineRegistry
} // namespace orvane
