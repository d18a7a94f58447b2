/*
 * Sends one completion request to the messages endpoint and reads back the first text block.
 * complete fetches the key, looks up the model's request rules, builds the JSON body and sends it
 * through LLMRequest. It returns the text with a truncation flag taken from stop_reason. A reply
 * without a usable text block becomes a badResponse error.
 */
#include "core/services/AnthropicLLM.h"

#include <algorithm>
#include <cstdlib>

#include "core/services/LLMRequest.h"
#include "core/http/ReplyJSON.h"
#include "core/services/ModelRules.h"
#include "core/http/URL.h"
#include "core/common/OrvaneError.h"

namespace orvane {

AnthropicLLM::AnthropicLLM(KeyProvider key, std::shared_ptr<const HTTPSession> session, APIAccess access)
    : key_(std::move(key))
    , session_(std::move(session))
    , access_(std::move(access))
{
}

LLMResult AnthropicLLM::complete(const std::string& system, const std::string& user, const std::string& model,
    int maxTokens, std::stop_token stop) const
{
    const std::string key = requireKey(key_, access_.service);
    const LLMRequestRules rules = ModelRules::llm(id(), model);

    json::Value body = json::Value::object();
    body["model"] = model;
    // The field name and the token floor come from the model's rules. With a floor of 1024, a
    // budget of 256 is sent as 1024.
    body[rules.tokenField] = std::max(maxTokens, rules.minTokens);
    body["system"] = system;
    body["messages"] = json::Value::array({{{"role", "user"}, {"content", user}}});
    if (rules.temperature)
        body["temperature"] = *rules.temperature;
    if (rules.effort) {
        // The variable is read on every call, so changing it affects the next request.
        const char* override = std::getenv("ORVANE_EFFORT");
        body["output_config"] = {{"effort", override ? std::string(override) : *rules.effort}};
    }

    HTTPRequest request = LLMRequest::jsonPost(URL::appendingPath(access_.baseURL, "messages"), "content-type", body);
    request.authorize(access_, key);
    const json::Value reply = LLMRequest::send(request, access_.service, *session_, stop);

    static const json::Value noBlocks = json::Value::array();
    const json::Value* blocks = ReplyJSON::objectArray(reply, "content");
    // A reply without a content array is read as having no blocks and falls through to the errors
    // below.
    for (const json::Value& block : blocks ? *blocks : noBlocks) {
        if (!ReplyJSON::stringEquals(block, "type", "text"))
            continue;
        // Only the first text block is used. A stop_reason of "max_tokens" marks the answer
        // truncated, which Guardrails::check then refuses.
        if (const std::string* text = ReplyJSON::stringMember(block, "text"))
            return LLMResult{*text, ReplyJSON::stringEquals(reply, "stop_reason", "max_tokens")};
        // A text block without a string text ends the search instead of trying later blocks.
        break;
    }
    // A refusal differs from other failures only in the error message.
    if (ReplyJSON::stringEquals(reply, "stop_reason", "refusal"))
        throw OrvaneError::badResponse("model refused");
    throw OrvaneError::badResponse("no text block");
}

} // namespace orvane
