/*
 * Builds and sends the authorised POST of a cloud speech upload, then parses the reply body as
 * JSON.
 */
#include "core/services/CloudUpload.h"

#include "core/http/HTTP.h"

namespace orvane::CloudUpload {

HTTPRequest post(const APIAccess& access, std::string url, std::string_view key, std::string contentType,
    std::vector<std::uint8_t> body)
{
    HTTPRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.timeoutSeconds = timeoutSeconds;
    // The request is authorised from the access data, which decides how the key is attached.
    request.authorize(access, key);
    request.setHeader("Content-Type", std::move(contentType));
    request.body = std::move(body);
    return request;
}

json::Value send(const HTTPRequest& request, const APIAccess& access, const HTTPSession& session, std::stop_token stop)
{
    const HTTPResponse response = HTTP::send(request, access.service, session, std::move(stop));
    // HTTP errors come from HTTP::send and parse errors from HTTP::json. Neither is caught here.
    return HTTP::json(response.body);
}

} // namespace orvane::CloudUpload
