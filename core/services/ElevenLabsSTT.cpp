/*
 * Turns one audio clip into a transcript through ElevenLabs. The key is read first, then the clip
 * goes as a WAV file in a multipart form together with the model and fixed flags, and CloudUpload
 * sends the form and returns the parsed reply. The reply's "text" member becomes the trimmed
 * transcript text, and "language_code", when present, becomes the detected language.
 */
#include "core/services/ElevenLabsSTT.h"

#include <chrono>

#include "core/services/CloudUpload.h"
#include "core/http/ReplyJSON.h"
#include "core/http/HTTP.h"
#include "core/http/Multipart.h"
#include "core/http/URL.h"
#include "core/common/OrvaneError.h"
#include "core/common/TextServices.h"
#include "core/engine/WAVEncoder.h"

namespace orvane {

ElevenLabsSTT::ElevenLabsSTT(
    std::string model, KeyProvider key, std::shared_ptr<const HTTPSession> session, APIAccess access)
    : CloudSpeechClient(
        "cloud.elevenlabs", std::move(access), std::move(model), std::move(key), std::move(session), "ElevenLabs")
{
}

Transcript ElevenLabsSTT::transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop)
{
    // The key is read before the clip is encoded or anything is built, so a missing key throws
    // noAPIKey and no request is made.
    const std::string key = requireKey(keyProvider(), access().service);
    const auto started = std::chrono::steady_clock::now();

    Multipart form;
    form.field("model_id", model());
    form.file("file", "audio.wav", "audio/wav", WAVEncoder::encode(clip));
    form.field("tag_audio_events", "false");
    // A language is named only when exactly one code is chosen; with none or several codes the
    // field is left out, and any language the reply reports arrives through "language_code" below.
    if (options.language.codes.size() == 1)
        form.field("language_code", options.language.codes.front());

    const HTTPRequest request = CloudUpload::post(
        access(), URL::appendingPath(access().baseURL, "speech-to-text"), key, form.contentType(), form.finalized());
    const json::Value reply = CloudUpload::send(request, access(), *session(), std::move(stop));
    std::optional<std::string> text = ReplyJSON::string(reply, "text");
    if (!text)
        throw OrvaneError::badResponse("missing field: text");

    Transcript transcript;
    transcript.text = TextServices::trimmed(*text);
    transcript.engineID = id();
    transcript.detectedLanguage = ReplyJSON::string(reply, "language_code");
    // The time is counted from after the key was read, so WAV encoding and the whole round trip
    // are included, in seconds as a double.
    transcript.processingTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return transcript;
}

} // namespace orvane
