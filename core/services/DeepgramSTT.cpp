/*
 * Transcribes a clip with Deepgram's listen endpoint. transcribe fetches the key, builds the URL
 * query from the model and options, encodes the clip as WAV and posts it through CloudUpload. It
 * reads results.channels[0].alternatives[0].transcript and treats a missing transcript as a bad
 * response. The detected language, when given, and the wall-clock processing time are added to the
 * Transcript.
 */
#include "core/services/DeepgramSTT.h"

#include <algorithm>
#include <chrono>

#include "core/services/CloudUpload.h"
#include "core/http/ReplyJSON.h"
#include "core/http/HTTP.h"
#include "core/http/URL.h"
#include "core/common/OrvaneError.h"
#include "core/engine/WAVEncoder.h"

namespace orvane {

namespace {

// The first object of a non-empty array member that holds only objects.
const json::Value* firstObject(const json::Value& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->empty())
        return nullptr;
    // One non-object element rejects the whole array, not just that element.
    for (const json::Value& element : *it) {
        if (!element.is_object())
            return nullptr;
    }
    return &it->front();
}

std::vector<URL::QueryItem> queryItems(const std::string& model, const TranscriptionOptions& options)
{
    // Smart formatting and punctuation are always requested.
    std::vector<URL::QueryItem> items{{"model", model}, {"smart_format", "true"}, {"punctuate", "true"}};
    const std::vector<std::string>& codes = options.language.codes;
    // With no codes the service detects the language; one code is sent as is. Several codes send
    // "multi" only if each is in mixable(), so {"en", "ru"} gives "multi" and {"en", "uk"} gives
    // "en".
    if (codes.empty()) {
        items.emplace_back("detect_language", "true");
    } else if (codes.size() == 1) {
        items.emplace_back("language", codes.front());
    } else {
        const auto& mixable = DeepgramSTT::mixable();
        const bool all
            = std::all_of(codes.begin(), codes.end(), [&](const std::string& c) { return mixable.contains(c); });
        items.emplace_back("language", all ? "multi" : codes.front());
    }
    // Terms past maxKeyterms are dropped, and the earlier terms are kept in order.
    const std::size_t count = std::min(options.terms.size(), DeepgramSTT::maxKeyterms);
    for (std::size_t i = 0; i < count; ++i)
        items.emplace_back("keyterm", options.terms[i]);
    return items;
}

} // namespace

DeepgramSTT::DeepgramSTT(
    std::string model, KeyProvider key, std::shared_ptr<const HTTPSession> session, APIAccess access)
    : CloudSpeechClient(
        "cloud.deepgram", std::move(access), std::move(model), std::move(key), std::move(session), "Deepgram")
{
}

const std::set<std::string>& DeepgramSTT::mixable()
{
    static const std::set<std::string> codes{"en", "es", "fr", "de", "hi", "ru", "pt", "ja", "it", "nl"};
    return codes;
}

Transcript DeepgramSTT::transcribe(const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop)
{
    const std::string key = requireKey(keyProvider(), access().service);
    // Timing starts before encoding and upload, so processingTime includes the network round trip.
    const auto started = std::chrono::steady_clock::now();

    const std::string url
        = URL::withQuery(URL::appendingPath(access().baseURL, "listen"), queryItems(model(), options));
    const HTTPRequest request = CloudUpload::post(access(), url, key, "audio/wav", WAVEncoder::encode(clip));
    const json::Value reply = CloudUpload::send(request, access(), *session(), std::move(stop));

    const json::Value* channel = nullptr;
    const json::Value* alternative = nullptr;
    std::optional<std::string> text;
    if (auto results = reply.find("results"); results != reply.end()) {
        channel = firstObject(*results, "channels");
        alternative = channel ? firstObject(*channel, "alternatives") : nullptr;
        text = alternative ? ReplyJSON::string(*alternative, "transcript") : std::nullopt;
    }
    if (!text)
        throw OrvaneError::badResponse("missing field: transcript");

    Transcript transcript;
    transcript.text = std::move(*text);
    transcript.engineID = id();
    // channel is non-null here, because text is set only after a channel was found.
    transcript.detectedLanguage = ReplyJSON::string(*channel, "detected_language");
    transcript.processingTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return transcript;
}

} // namespace orvane
