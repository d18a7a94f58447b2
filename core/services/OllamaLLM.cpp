/*
 * Sends one non-streaming chat request to a local Ollama server and turns the reply into an
 * LLMResult. No key and no model rules are involved: the temperature is fixed at 0.2 and maxTokens
 * goes in unchanged as num_predict. A reply without a string message.content throws badResponse.
 */
#include "core/services/OllamaLLM.h"

#include "core/services/LLMRequest.h"
#include "core/http/ReplyJSON.h"
#include "core/http/URL.h"
#include "core/common/OrvaneError.h"

namespace orvane {

namespace {
constexpr const char* serviceName = "Ollama";
}

OllamaLLM::OllamaLLM(std::string baseURL, std::shared_ptr<const HTTPSession> session)
    : baseURL_(std::move(baseURL))
    , session_(std::move(session))
{
}

LLMResult OllamaLLM::complete(const std::string& system, const std::string& user, const std::string& model,
    int maxTokens, std::stop_token stop) const
{
    json::Value body = json::Value::object();
    body["model"] = model;
    body["stream"] = false;
    // Ollama's documented request fields: think false keeps reasoning out of the reply, and
    // keep_alive holds the model loaded for ten minutes after the call.
    body["think"] = false;
    body["keep_alive"] = "10m";
    body["options"] = {{"temperature", 0.2}, {"num_predict", maxTokens}};
    body["messages"] = json::Value::array({
        {{"role", "system"}, {"content", system}},
        {{"role", "user"}, {"content", user}},
    });

    const HTTPRequest request = LLMRequest::jsonPost(URL::appendingPath(baseURL_, "api/chat"), "Content-Type", body);
    // Passing the service name as the last argument turns any transport failure into
    // serviceNotRunning("Ollama") instead of a network error.
    const json::Value reply = LLMRequest::send(request, serviceName, *session_, stop, std::string(serviceName));

    const json::Value* message = ReplyJSON::objectMember(reply, "message");
    const std::string* content = message ? ReplyJSON::stringMember(*message, "content") : nullptr;
    if (!content)
        throw OrvaneError::badResponse("missing message.content");
    // The flag is set only when done_reason is exactly "length", meaning the output hit
    // num_predict.
    return LLMResult{*content, ReplyJSON::stringEquals(reply, "done_reason", "length")};
}

} // namespace orvane
