#pragma once

// A speech client for any service with an OpenAI-style transcription endpoint
// ("cloud.openai", "cloud.groq"): one multipart upload of the clip as WAV to
// "audio/transcriptions", shaped per model by the speech request rules.

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/services/CloudSpeechClient.h"

namespace orvane {

class OpenAICompatibleSTT final : public CloudSpeechClient {
public:
    // `promptLimitChars`: the most characters the prompt field may hold.
    // A null session means the shared one.
    OpenAICompatibleSTT(std::string id, APIAccess access, std::string model, int promptLimitChars, KeyProvider key,
        std::shared_ptr<const HTTPSession> session);

    int promptLimitChars() const { return promptLimitChars_; }

    Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop) override;
    // With the text of the previous live chunk: its punctuated tail ends the
    // prompt in place of the punctuation sample.
    Transcript transcribe(const AudioClip& clip, const TranscriptionOptions& options,
        const std::optional<std::string>& previous, std::stop_token stop) const;

    // The terms as keywords: "<", ">" and line breaks become spaces, blanks
    // at the ends are trimmed, empty ones dropped, at most 100 kept.
    static std::vector<std::string> keywords(const std::vector<std::string>& terms);
    // The speech hint that fits beside the ending, then the ending, joined by
    // one space; nothing when neither is there.
    static std::optional<std::string> prompt(
        const std::vector<std::string>& terms, const std::optional<std::string>& ending, int limitChars);

private:
    int promptLimitChars_;
};

} // namespace orvane
