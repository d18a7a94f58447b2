/*
 * Adapts a cloud transcription client to chunked live decoding: each chunk is wrapped as a 16 kHz
 * clip and sent on its own, and startLive builds a ChunkedLiveSession over this decoder with the
 * injected tracking, assembly and clock.
 */
#include "engines/live/CloudChunkDecoder.h"

#include "core/services/OpenAICompatibleSTT.h"

namespace orvane {

CloudChunkDecoder::CloudChunkDecoder(std::shared_ptr<TranscriptionEngine> client, Services services)
    : client_(std::move(client))
    , services_(std::move(services))
{
}

Transcript CloudChunkDecoder::transcribe(
    const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop)
{
    return client_->transcribe(clip, options, std::move(stop));
}

ChunkDecoding CloudChunkDecoder::decodeChunk(std::span<const float> audio, double,
    const std::optional<std::string>& previous, const TranscriptionOptions& options, const std::string&,
    std::stop_token stop)
{
    // Chunks always arrive as 16 kHz samples, so the clip is labelled with that rate.
    const AudioClip clip{std::vector<float>(audio.begin(), audio.end()), 16000};
    try {
        const Transcript transcript = [&] {
            // Only the OpenAI-compatible client takes the previous chunk's text; every other
            // client gets the clip alone.
            if (const auto* openAI = dynamic_cast<const OpenAICompatibleSTT*>(client_.get()))
                return openAI->transcribe(clip, options, previous, stop);
            return client_->transcribe(clip, options, stop);
        }();
        return {transcript.text, transcript.detectedLanguage};
    } catch (const OrvaneError& error) {
        // A chunk without words is an empty chunk, not a failure of the session.
        if (error.kind() == OrvaneError::Case::emptyTranscript)
            return {"", std::nullopt};
        // All other errors reach the session, which records or rethrows them.
        throw;
    }
}

std::unique_ptr<LiveChunkedTranscription> CloudChunkDecoder::startLive(const TranscriptionOptions& options)
{
    // A missing clock falls back to the shared system clock.
    const Clock& clock = services_.clock ? *services_.clock : SystemClock::shared();
    return std::make_unique<ChunkedLiveSession>(*this, options, services_.speechTracking, services_.assemble, clock);
}

} // namespace orvane
