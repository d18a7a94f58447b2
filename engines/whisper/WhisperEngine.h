#pragma once

// The on-device engine of the three Whisper-family catalog ids, on
// whisper.cpp. A clip is cut into chunks of at most 15 s along the speech
// ranges of the voice-activity gate (or at quiet points when the gate is off
// or unavailable); each chunk is decoded with a token prompt made of the
// dictionary hint, a punctuated sample sentence and the tail of the previous
// chunk's text; a chunk that comes back empty with context is decoded again
// without it, and a sparse chunk is rechecked with simpler prompts. The
// model is loaded once however many callers ask, and only after its file
// passed its size and sha256 check.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/common/Clock.h"
#include "core/text/ChunkPacker.h"
#include "core/text/LiveChunkedTranscription.h"
#include "engines/common/ChunkDecoder.h"
#include "engines/common/LoadedModel.h"
#include "engines/common/SpeechTracker.h"
#include "engines/models/ModelLocation.h"
#include "engines/whisper/WhisperPipeline.h"

namespace orvane {

class WhisperEngine final : public ChunkDecoder {
public:
    using SpeechRanges = std::function<std::optional<std::vector<ChunkPacker::Range>>(std::span<const float>)>;
    // Joins the chunk texts; `started` is the clock's uptime when recognition began.
    using Assemble = std::function<Transcript(const std::vector<std::string>& texts, const std::string& engineID,
        const TranscriptionOptions& options, const std::optional<std::string>& language, double started,
        const std::optional<std::string>& note)>;

    struct Services {
        WhisperPipelineLoader load;              // whisper.cpp when empty
        std::function<ModelLocation()> location; // the id's variant in the user's data folder when empty
        SpeechRanges speechRanges;               // none: voice detection unavailable
        SpeechTracking speechTracking;           // the same for decode-while-recording sessions
        Assemble assemble;                       // joined and sentence-cased when empty
        const Clock* clock = nullptr;            // the system clock when none
    };

    static constexpr double maxChunkSeconds = 15;
    static constexpr const char* quietSplitNote
        = "Детектор пауз недоступен — запись нарезана по тишине, возможны неточности на стыках";

    WhisperEngine(std::string engineID, Services services);

    std::string id() const override { return id_; }
    std::string displayName() const override { return displayName_; }
    bool isLocal() const override { return true; }
    const std::string& variant() const { return variant_; }

    // Throws modelNotInstalled(displayName) when the model file is missing or
    // fails its check, or the runtime refuses it.
    void prepare(std::stop_token stop) override;
    Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop) override;
    void unload() override;
    bool isLoaded() const;

    ChunkDecoding decodeChunk(std::span<const float> audio, double speechSeconds,
        const std::optional<std::string>& previous, const TranscriptionOptions& options, const std::string& label,
        std::stop_token stop) override;
    bool decodesOnTrial() const override { return true; }

    // A decode-while-recording session over this engine, which must outlive it.
    std::unique_ptr<LiveChunkedTranscription> startLive(const TranscriptionOptions& options) override;

    // Whisper's language codes, which are all a decode is ever given.
    static bool knowsLanguage(const std::string& code);

private:
    struct Decoded {
        std::string text;
        std::optional<std::string> language;
    };

    std::shared_ptr<WhisperPipeline> pipeline() const;
    std::optional<std::vector<int>> promptTokens(WhisperPipeline& pipeline, const std::optional<std::string>& style,
        const std::optional<std::string>& hint, const std::optional<std::string>& tail) const;
    std::vector<WhisperSegment> run(WhisperPipeline& pipeline, std::span<const float> audio,
        const WhisperDecodeOptions& options, std::stop_token stop);
    Transcript assemble(const std::vector<std::string>& texts, const TranscriptionOptions& options,
        const std::optional<std::string>& language, double started, const std::optional<std::string>& note) const;

    const std::string id_;
    std::string displayName_;
    std::string variant_;
    Services services_;
    const Clock& clock_;

    LoadedModel<WhisperPipeline> model_;
};

} // namespace orvane
