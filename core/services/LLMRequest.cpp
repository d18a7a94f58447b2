/*
 * Builds and sends the JSON POSTs of the language-model clients. jsonPost serialises the body into
 * the request's bytes, and send passes the request to HTTP::send and parses the reply body with
 * HTTP::json.
 */
#include "core/services/LLMRequest.h"

#include "core/http/HTTP.h"
#include "core/common/OrvaneError.h"

namespace orvane::LLMRequest {

HTTPRequest jsonPost(std::string url, std::string_view contentTypeName, const json::Value& body)
{
    HTTPRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.timeoutSeconds = 60;
    request.setHeader(contentTypeName, "application/json");
    const std::string text = json::dump(body);
    request.body.assign(text.begin(), text.end());
    return request;
}

json::Value send(const HTTPRequest& request, std::string_view provider, const HTTPSession& session,
    std::stop_token stop, const std::optional<std::string>& notRunningName)
{
    HTTPResponse response;
    try {
        response = HTTP::send(request, provider, session, stop);
    } catch (const OrvaneError& error) {
        // Only network-kind errors are remapped, and only when a local-server name is given; any
        // other OrvaneError is rethrown unchanged by `throw;`.
        if (notRunningName && error.kind() == OrvaneError::Case::network)
            throw OrvaneError::serviceNotRunning(*notRunningName);
        throw;
    }
    return HTTP::json(response.body);
}

} // namespace orvane::LLMRequest
