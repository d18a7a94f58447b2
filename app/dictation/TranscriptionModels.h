#pragma once

// What the transcription step asks of the model manager: the engines'
// readiness, the ones being prepared, a ready substitute, an instance to
// transcribe with, and the catalog row. The step runs off the UI thread, so
// `ManagedTranscriptionModels` carries every question over to the UI thread,
// where the model manager lives, and waits for the answer.

#include <memory>
#include <optional>
#include <string>

#include "core/common/MainThreadDispatcher.h"
#include "core/services/EngineInfo.h"
#include "core/settings/AppSettings.h"
#include "engines/manager/ModelManager.h"

namespace orvane {

class TranscriptionModels {
public:
    virtual ~TranscriptionModels() = default;

    virtual ModelManager::Status status(const std::string& id) = 0;
    // Whether the engine is among those being prepared now.
    virtual bool isPreparing(const std::string& id) = 0;
    virtual std::optional<std::string> readyAlternative(
        const std::string& to, const std::optional<std::string>& fallback)
        = 0;
    // Marks the engine as used now; nullptr when it cannot be made.
    virtual std::shared_ptr<TranscriptionEngine> engine(const std::string& id, const AppSettings& settings) = 0;
    // A copy of the catalog row; none when the id is unknown.
    virtual std::optional<EngineInfo> info(const std::string& id) = 0;
};

// The model manager, asked on the UI thread. Called on the UI thread itself,
// it answers at once; from another thread it waits until the UI thread has
// run the question, so the UI thread must never wait for that caller.
class ManagedTranscriptionModels final : public TranscriptionModels {
public:
    ManagedTranscriptionModels(ModelManager& models, MainThreadDispatcher& ui);

    ModelManager::Status status(const std::string& id) override;
    bool isPreparing(const std::string& id) override;
    std::optional<std::string> readyAlternative(
        const std::string& to, const std::optional<std::string>& fallback) override;
    std::shared_ptr<TranscriptionEngine> engine(const std::string& id, const AppSettings& settings) override;
    std::optional<EngineInfo> info(const std::string& id) override;

private:
    ModelManager& models_;
    MainThreadDispatcher& ui_;
};

} // namespace orvane
