#pragma once

// The on-device Parakeet TDT v3 engine ("local.parakeet.v3"). Loads the model
// once, after its files passed their size and sha256 check, keeps it until
// unloaded, and recognises whole clips or single chunks in one call each.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/common/Clock.h"
#include "core/text/ChunkPacker.h"
#include "core/text/LiveChunkedTranscription.h"
#include "engines/common/ChunkDecoder.h"
#include "engines/common/LoadedModel.h"
#include "engines/common/SpeechTracker.h"
#include "engines/live/ChunkedLiveSession.h"
#include "engines/models/ModelLocation.h"
#include "engines/sherpa/ParakeetRecognizer.h"

namespace orvane {

class ParakeetEngine final : public ChunkDecoder {
public:
    struct Services {
        ParakeetLoader load;                     // sherpa-onnx when empty
        std::function<ModelLocation()> location; // the user's data folder when empty
        SpeechTracking speechTracking;           // for decode-while-recording sessions
        ChunkedLiveSession::Assemble assemble;   // a session's chunks; joined and sentence-cased when empty
        const Clock* clock = nullptr;
    };

    ParakeetEngine();
    explicit ParakeetEngine(Services services);

    std::string id() const override;
    std::string displayName() const override { return displayName_; }
    bool isLocal() const override { return true; }

    // Throws modelNotInstalled("Parakeet v3") when the files are missing or fail their check.
    void prepare(std::stop_token stop) override;
    Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop) override;
    void unload() override;
    bool isLoaded() const;

    ChunkDecoding decodeChunk(std::span<const float> audio, double speechSeconds,
        const std::optional<std::string>& previous, const TranscriptionOptions& options, const std::string& label,
        std::stop_token stop) override;
    bool decodesOnTrial() const override { return true; }
    std::unique_ptr<LiveChunkedTranscription> startLive(const TranscriptionOptions& options) override;

    // The recogniser's languages.
    static const std::vector<std::string>& languages();
    // The language to pass: the one chosen code when it is in the list, else none.
    static std::optional<std::string> language(const LanguageSet& languages);

private:
    std::shared_ptr<ParakeetRecognizer> manager() const;

    std::string displayName_;
    Services services_;
    const Clock& clock_;
    LoadedModel<ParakeetRecognizer> model_;
};

} // namespace orvane
