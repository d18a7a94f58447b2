#pragma once

// The system recogniser, engine id "apple.speech", shown as the Linux
// built-in engine: pocketsphinx with the language models installed on the
// machine. Whole clips are recognised in one pass; live text comes from an
// AppleStreamingSession. The recogniser of a locale stays loaded between
// calls (see PocketsphinxRecognizer::factory) until the engine goes;
// prepare() and unload() do nothing. Dictionary terms have no counterpart in pocketsphinx
// and are not used.

#include <memory>
#include <string>

#include "core/common/Clock.h"
#include "core/text/StreamingTranscription.h"
#include "engines/system/IncrementalRecognizer.h"

namespace orvane {

class AppleSpeechEngine final : public StreamingTranscriptionEngine {
public:
    explicit AppleSpeechEngine(RecognizerFactory factory = {}, const Clock& clock = SystemClock::shared());

    std::string id() const override;
    std::string displayName() const override { return displayName_; }
    bool isLocal() const override { return true; }

    // Throws OrvaneError: badResponse "формат звука" for a clip at an unusable
    // rate, modelNotInstalled "Linux — <locale>" without a model,
    // engineUnavailable when the recogniser fails, emptyTranscript when
    // nothing was recognised, cancelled when stopped.
    Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop) override;
    std::unique_ptr<StreamingTranscriptionSession> startStreaming(
        const TranscriptionOptions& options, std::stop_token stop) override;

    // The locale of a language set: its first code's row, "ru_RU" otherwise.
    static std::string locale(const LanguageSet& languages);

private:
    RecognizerFactory factory_;
    const Clock& clock_;
    std::string displayName_;
};

} // namespace orvane
