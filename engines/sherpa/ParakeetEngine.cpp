/*
 * Runs the Parakeet v3 recogniser behind the engine interface. prepare() hands loading to model_,
 * using a location and loader that default to the real ones. transcribe() resamples a clip to 16
 * kHz and recognises it, and decodeChunk() and startLive() reuse transcribe() for chunked live
 * sessions. The clock, loader, location and assembler can be replaced through Services.
 */
#include "engines/sherpa/ParakeetEngine.h"

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/engine/EngineID.h"
#include "core/services/EngineCatalog.h"
#include "core/text/ChunkJoiner.h"
#include "core/text/SentenceCase.h"
#include "engines/live/ChunkedLiveSession.h"
#include "engines/live/SpeechAudio.h"
#include "engines/models/ParakeetModels.h"
#include "engines/sherpa/SherpaParakeetRecognizer.h"

namespace orvane {

namespace {

constexpr const char* modelName = "Parakeet v3";

} // namespace

ParakeetEngine::ParakeetEngine()
    : ParakeetEngine(Services{})
{
}

// A missing catalog row falls back to the name "Parakeet"; an unset loader or location falls back
// to SherpaParakeetRecognizer and ParakeetModels::location().
ParakeetEngine::ParakeetEngine(Services services)
    : services_(std::move(services))
    , clock_(services_.clock ? *services_.clock : SystemClock::shared())
{
    const auto* row = EngineCatalog::info(EngineID::parakeetV3);
    displayName_ = row ? row->name : "Parakeet";
    if (!services_.load)
        services_.load
            = [](const std::filesystem::path& folder) { return std::make_unique<SherpaParakeetRecognizer>(folder); };
    if (!services_.location)
        services_.location = [] { return ParakeetModels::location(); };
}

std::string ParakeetEngine::id() const
{
    return std::string(EngineID::parakeetV3);
}

const std::vector<std::string>& ParakeetEngine::languages()
{
    static const std::vector<std::string> codes{"en", "es", "fr", "de", "it", "pt", "ro", "nl", "da", "sv", "fi", "hu",
        "et", "lv", "lt", "mt", "pl", "cs", "sk", "sl", "hr", "bs", "ru", "uk", "be", "bg", "sr", "el"};
    return codes;
}

// Only a single requested code from the supported list is passed on: {"ru"} gives "ru", while
// {"ru","en"} or {"ja"} give none.
std::optional<std::string> ParakeetEngine::language(const LanguageSet& set)
{
    if (set.codes.size() != 1)
        return std::nullopt;
    const auto& known = languages();
    if (std::find(known.begin(), known.end(), set.codes.front()) == known.end())
        return std::nullopt;
    return set.codes.front();
}

std::shared_ptr<ParakeetRecognizer> ParakeetEngine::manager() const
{
    return model_.get();
}

bool ParakeetEngine::isLoaded() const
{
    return manager() != nullptr;
}

void ParakeetEngine::prepare(std::stop_token)
{
    model_.load([this] {
        const ModelLocation location = services_.location();
        // Every loading failure ends as modelNotInstalled; other exceptions are logged with their
        // message first.
        if (!location.isDownloaded())
            throw OrvaneError::modelNotInstalled(modelName);
        try {
            // sherpa-onnx ends the process on a model with unexpected metadata:
            // nothing reaches it that is not the expected file.
            if (const auto problem = location.problem()) {
                CoreLog::warn(std::string(modelName) + ": модель не прошла проверку — " + *problem);
                throw OrvaneError::modelNotInstalled(modelName);
            }
            auto loaded = services_.load(location.folder());
            // A loader that returns null is treated like a missing model.
            if (!loaded)
                throw OrvaneError::modelNotInstalled(modelName);
            CoreLog::info("Parakeet загружен");
            return loaded;
        } catch (const OrvaneError&) {
            throw;
        } catch (const std::exception& error) {
            CoreLog::warn(std::string(modelName) + ": модель не загрузилась — " + error.what());
            throw OrvaneError::modelNotInstalled(modelName);
        }
    });
}

void ParakeetEngine::unload()
{
    model_.reset();
}

Transcript ParakeetEngine::transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop)
{
    // Loads the model on demand, then takes the recogniser into a local shared pointer so it stays
    // alive during recognition even if unload() runs.
    prepare(stop);
    const auto recognizer = manager();
    if (!recognizer)
        throw OrvaneError::modelNotInstalled(modelName);
    const double started = clock_.uptime();
    const std::vector<float> samples = SpeechAudio::at16kHz(clip);
    std::string text;
    try {
        // Exceptions from the recogniser that are not OrvaneError become engineUnavailable with
        // their message.
        text = recognizer->recognize(samples, language(options.language));
    } catch (const OrvaneError&) {
        throw;
    } catch (const std::exception& error) {
        throw OrvaneError::engineUnavailable(std::string("Parakeet не сработал (") + error.what() + ")");
    }
    // Text made only of spaces, tabs or line breaks counts as no speech.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        throw OrvaneError::emptyTranscript();
    // Duration is uptime measured from before resampling, so it includes that step.
    return Transcript{text, id(), std::nullopt, clock_.uptime() - started, std::nullopt};
}

// The unused parameters are ignored, and the span is wrapped as a 16 kHz clip.
ChunkDecoding ParakeetEngine::decodeChunk(std::span<const float> audio, double, const std::optional<std::string>&,
    const TranscriptionOptions& options, const std::string&, std::stop_token stop)
{
    // Checks the stop first, so a cancelled session throws cancelled instead of decoding.
    if (stop.stop_requested())
        throw OrvaneError::cancelled();
    try {
        return {transcribe(AudioClip{std::vector<float>(audio.begin(), audio.end()), 16000}, options, stop).text,
            std::nullopt};
    } catch (const OrvaneError& error) {
        // A chunk without words is an empty chunk, not a failure of the session.
        if (error.kind() == OrvaneError::Case::emptyTranscript)
            return {"", std::nullopt};
        throw;
    }
}

std::unique_ptr<LiveChunkedTranscription> ParakeetEngine::startLive(const TranscriptionOptions& options)
{
    // Without an injected assembler, chunk texts are joined by ChunkJoiner with an empty second
    // argument, sentence starts are capitalised, and duration is measured from the session's start
    // time.
    ChunkedLiveSession::Assemble assemble = services_.assemble;
    if (!assemble) {
        // The default assembler captures this and uses clock_ through it, so the session must not
        // outlive the engine.
        assemble = [this](const std::vector<std::string>& texts, const std::string& engineID,
                       const TranscriptionOptions&, const std::optional<std::string>&, double started) {
            return Transcript{SentenceCase::capitalizeSentenceStarts(ChunkJoiner::join(texts, {})), engineID,
                std::nullopt, clock_.uptime() - started, std::nullopt};
        };
    }
    return std::make_unique<ChunkedLiveSession>(*this, options, services_.speechTracking, std::move(assemble), clock_);
}

} // namespace orvane
