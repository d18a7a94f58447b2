/*
 * Builds one chat-completions request for an OpenAI-style provider, shaped by the rules that
 * ModelRules::llm returns for this provider id and model. The key is required first. After
 * authorisation the request goes to LLMRequest::send, and the text is read from the first choice.
 */
#include "core/services/OpenAICompatibleLLM.h"

#include <algorithm>

#include "core/services/LLMRequest.h"
#include "core/http/ReplyJSON.h"
#include "core/services/ModelRules.h"
#include "core/http/URL.h"
#include "core/common/OrvaneError.h"

namespace orvane {

OpenAICompatibleLLM::OpenAICompatibleLLM(
    std::string id, APIAccess access, KeyProvider key, std::shared_ptr<const HTTPSession> session)
    : id_(std::move(id))
    , access_(std::move(access))
    , key_(std::move(key))
    , session_(std::move(session))
{
}

LLMResult OpenAICompatibleLLM::complete(const std::string& system, const std::string& user, const std::string& model,
    int maxTokens, std::stop_token stop) const
{
    const std::string key = requireKey(key_, access_.service);
    const LLMRequestRules rules = ModelRules::llm(id_, model);

    json::Value body = json::Value::object();
    body["model"] = model;
    body["messages"] = json::Value::array({
        {{"role", "system"}, {"content", system}},
        {{"role", "user"}, {"content", user}},
    });
    // Raises the caller's limit to the model's minimum. For example, maxTokens 500 with minTokens
    // 2000 sends 2000 under rules.tokenField. When no rule matches, it is "max_tokens" with a
    // minimum of 0.
    body[rules.tokenField] = std::max(maxTokens, rules.minTokens);
    if (rules.temperature)
        body["temperature"] = *rules.temperature;
    if (rules.effort)
        body["reasoning_effort"] = *rules.effort;

    HTTPRequest request
        = LLMRequest::jsonPost(URL::appendingPath(access_.baseURL, "chat/completions"), "Content-Type", body);
    request.authorize(access_, key);
    // Only a server on this machine reports a transport failure as not running; a remote host
    // keeps its network error.
    const std::optional<std::string> notRunning
        = access_.isOnThisMac() ? std::optional<std::string>(access_.service) : std::nullopt;
    const json::Value reply = LLMRequest::send(request, access_.service, *session_, stop, notRunning);

    const json::Value* choices = ReplyJSON::objectArray(reply, "choices");
    const json::Value* message
        = choices && !choices->empty() ? ReplyJSON::objectMember(choices->front(), "message") : nullptr;
    const std::string* content = message ? ReplyJSON::stringMember(*message, "content") : nullptr;
    if (!content)
        throw OrvaneError::badResponse("missing choices[0].message.content");
    // choices is non-null here, since content could only be found through it. The flag reads that
    // first choice's finish_reason.
    return LLMResult{*content, ReplyJSON::stringEquals(choices->front(), "finish_reason", "length")};
}

} // namespace orvane
