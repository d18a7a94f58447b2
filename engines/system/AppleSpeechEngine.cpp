/*
 * Runs the pocketsphinx-backed system recogniser for this engine. transcribe() converts a whole
 * clip to 16 kHz samples, feeds them in fixed pieces to a recogniser from the factory, and returns
 * its trimmed final hypothesis. startStreaming() only makes a recogniser and hands it to an
 * AppleStreamingSession, which does the work on its own thread. Both pick the locale from the
 * options' language set and let OrvaneError pass as is, while any other exception becomes
 * engineUnavailable.
 */
#include "engines/system/AppleSpeechEngine.h"

#include "core/common/OrvaneError.h"
#include "core/engine/EngineID.h"
#include "core/services/EngineCatalog.h"
#include "engines/live/SpeechAudio.h"
#include "engines/system/AppleStreamingSession.h"
#include "engines/system/PocketsphinxRecognizer.h"
#include "engines/system/SystemSpeechModels.h"

namespace orvane {

namespace {

// Strips spaces, tabs and line breaks at both ends. An all-blank string gives an empty one, which
// transcribe() treats as nothing recognised.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

// An empty factory falls back to the shared pocketsphinx factory, whose recognisers stay loaded
// per locale. The display name falls back to "Linux" when the catalog has no row for this engine.
AppleSpeechEngine::AppleSpeechEngine(RecognizerFactory factory, const Clock& clock)
    : factory_(factory ? std::move(factory) : PocketsphinxRecognizer::factory())
    , clock_(clock)
{
    const auto* row = EngineCatalog::info(EngineID::appleSpeech);
    displayName_ = row ? row->name : "Linux";
}

std::string AppleSpeechEngine::id() const
{
    return std::string(EngineID::appleSpeech);
}

std::string AppleSpeechEngine::locale(const LanguageSet& languages)
{
    return SystemSpeechModels::locale(languages);
}

Transcript AppleSpeechEngine::transcribe(
    const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop)
{
    const double started = clock_.uptime();
    const std::string chosen = locale(options.language);
    const std::vector<float> samples = SpeechAudio::at16kHz(clip);
    if (samples.empty())
        throw OrvaneError::emptyTranscript();
    std::string text;
    try {
        auto recognizer = factory_(chosen);
        recognizer->start();
        // At 16 kHz, 8000 samples are half a second, so a stop request is noticed within one
        // piece. The last piece is shorter: 20000 samples go as 8000, 8000, 4000.
        constexpr std::size_t piece = 8000;
        for (std::size_t at = 0; at < samples.size(); at += piece) {
            if (stop.stop_requested())
                throw OrvaneError::cancelled();
            recognizer->process(std::span<const float>(samples).subspan(at, std::min(piece, samples.size() - at)));
        }
        recognizer->end();
        text = trimmed(recognizer->hypothesis());
    } catch (const OrvaneError&) {
        throw;
    } catch (const std::exception& error) {
        throw OrvaneError::engineUnavailable(std::string("Распознавание Linux не сработало (") + error.what() + ").");
    }
    if (text.empty())
        throw OrvaneError::emptyTranscript();
    // The detected language is the locale's part before '_', e.g. "en" for "en_US". Processing
    // time runs from before resampling to now.
    return Transcript{text, id(), SystemSpeechModels::languageCode(chosen), clock_.uptime() - started, std::nullopt};
}

std::unique_ptr<StreamingTranscriptionSession> AppleSpeechEngine::startStreaming(
    const TranscriptionOptions& options, std::stop_token)
{
    std::unique_ptr<IncrementalRecognizer> recognizer;
    try {
        // Only the recogniser is made here; its start() is called later by the session's worker
        // thread.
        recognizer = factory_(locale(options.language));
    } catch (const OrvaneError&) {
        throw;
    } catch (const std::exception& error) {
        throw OrvaneError::engineUnavailable(std::string("Распознавание Linux не сработало (") + error.what() + ").");
    }
    return std::make_unique<AppleStreamingSession>(std::move(recognizer), id(), clock_);
}

} // namespace orvane
