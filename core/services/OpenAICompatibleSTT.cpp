/*
 * Uploads one clip as WAV in a multipart form to an OpenAI-style "audio/transcriptions" endpoint
 * and turns the JSON reply into a Transcript. ModelRules::stt picks the form's shape. One shape
 * lists languages and keywords. The other sends at most one language and a prompt built from the
 * speech hint and an ending: the previous chunk's tail, else a punctuation sample. That sample is
 * stripped from the returned text again.
 */
#include "core/services/OpenAICompatibleSTT.h"

#include <chrono>

#include "core/services/ChunkContext.h"
#include "core/services/CloudUpload.h"
#include "core/http/ReplyJSON.h"
#include "core/http/HTTP.h"
#include "core/services/ModelRules.h"
#include "core/http/Multipart.h"
#include "core/engine/RecognizerPrompts.h"
#include "core/http/URL.h"
#include "core/common/OrvaneError.h"
#include "core/common/TextServices.h"
#include "core/engine/WAVEncoder.h"

namespace orvane {

namespace {

// The cap on keywords[] entries; it counts kept keywords, not terms read.
constexpr std::size_t maxKeywords = 100;

// Prefers a top-level "language" string. Otherwise it takes "code" from the first entry of a
// non-empty "languages" array, but only when every entry is an object.
std::optional<std::string> detectedLanguage(const json::Value& reply)
{
    if (auto language = ReplyJSON::string(reply, "language"))
        return language;
    auto it = reply.find("languages");
    if (it == reply.end() || !it->is_array() || it->empty())
        return std::nullopt;
    for (const json::Value& element : *it) {
        if (!element.is_object())
            return std::nullopt;
    }
    return ReplyJSON::string(it->front(), "code");
}

} // namespace

OpenAICompatibleSTT::OpenAICompatibleSTT(std::string id, APIAccess access, std::string model, int promptLimitChars,
    KeyProvider key, std::shared_ptr<const HTTPSession> session)
    : CloudSpeechClient(std::move(id), std::move(access), std::move(model), std::move(key), std::move(session))
    , promptLimitChars_(promptLimitChars)
{
}

Transcript OpenAICompatibleSTT::transcribe(
    const AudioClip& clip, const TranscriptionOptions& options, std::stop_token stop)
{
    // With no previous chunk, the prompt always ends in the punctuation sample.
    return transcribe(clip, options, std::nullopt, std::move(stop));
}

Transcript OpenAICompatibleSTT::transcribe(const AudioClip& clip, const TranscriptionOptions& options,
    const std::optional<std::string>& previous, std::stop_token stop) const
{
    const std::string key = requireKey(keyProvider(), access().service);
    // The processing time covers encoding, upload and reply, not only the service's own work.
    const auto started = std::chrono::steady_clock::now();
    const STTRequestRules rules = ModelRules::stt(id(), model());
    const std::vector<std::string>& codes = options.language.codes;

    Multipart form;
    form.file("file", "audio.wav", "audio/wav", WAVEncoder::encode(clip));
    form.field("model", model());
    if (rules.classicFields) {
        form.field("response_format", "json");
        form.field("temperature", "0");
    }
    std::optional<std::string> example;
    // In this branch no prompt is sent, so example stays empty and nothing is removed from the
    // reply later.
    if (rules.languageList) {
        for (const std::string& code : codes)
            form.field("languages[]", code);
        for (const std::string& keyword : keywords(options.terms))
            form.field("keywords[]", keyword);
    } else {
        // With zero or several codes, no language field is sent at all.
        if (codes.size() == 1)
            form.field("language", codes.front());
        std::optional<std::string> ending = previous ? ChunkContext::tail(*previous) : std::nullopt;
        // example is set only when the sample is actually used, so removingPunctuationExample
        // strips only text this request added.
        if (!ending) {
            example = PromptBuilder::punctuationExample(options.language);
            ending = example;
        }
        if (std::optional<std::string> text = prompt(options.terms, ending, promptLimitChars_))
            form.field("prompt", *text);
    }

    const HTTPRequest request = CloudUpload::post(access(),
        URL::appendingPath(access().baseURL, "audio/transcriptions"), key, form.contentType(), form.finalized());
    const json::Value reply = CloudUpload::send(request, access(), *session(), std::move(stop));
    std::optional<std::string> text = ReplyJSON::string(reply, "text");
    if (!text)
        throw OrvaneError::badResponse("missing field: text");

    Transcript transcript;
    transcript.text = TextServices::trimmed(PromptBuilder::removingPunctuationExample(example, *text));
    transcript.engineID = id();
    transcript.detectedLanguage = detectedLanguage(reply);
    // The elapsed time is stored in seconds as a double.
    transcript.processingTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return transcript;
}

// Terms that become empty after cleaning are dropped and do not count towards the 100.
std::vector<std::string> OpenAICompatibleSTT::keywords(const std::vector<std::string>& terms)
{
    std::vector<std::string> result;
    for (const std::string& term : terms) {
        if (result.size() == maxKeywords)
            break;
        std::string keyword = term;
        for (char& c : keyword) {
            if (c == '<' || c == '>' || c == '\r' || c == '\n')
                c = ' ';
        }
        keyword = TextServices::trimmedSpaces(keyword);
        if (!keyword.empty())
            result.push_back(std::move(keyword));
    }
    return result;
}

std::optional<std::string> OpenAICompatibleSTT::prompt(
    const std::vector<std::string>& terms, const std::optional<std::string>& ending, int limitChars)
{
    // The ending and one joining space come off the budget first. With limit 200 and a 30-grapheme
    // ending, the hint gets 169. long long keeps the subtraction from overflowing an int.
    long long budget = limitChars;
    if (ending)
        budget -= static_cast<long long>(TextServices::graphemeCount(*ending)) + 1;
    // An ending longer than the limit makes the budget negative; it is clamped to -1 before
    // narrowing to int.
    const int hintBudget = static_cast<int>(std::max<long long>(budget, -1));
    std::optional<std::string> hint = PromptBuilder::speechHint(terms, hintBudget);
    if (hint && ending)
        return *hint + " " + *ending;
    if (hint)
        return hint;
    // The ending alone when no hint fits; nothing when neither exists.
    return ending;
}

} // namespace orvane
