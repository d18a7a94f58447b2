/*
 * Looks up access data in the engine and provider catalogs and runs two kinds of plain GET through
 * HTTP::send with a 10-second timeout. One checks a key against a service's validation URL, the
 * other reads a model-id list. Both start from get(), which refuses any URL without a host.
 */
#include "core/services/ServiceAccess.h"

#include <exception>

#include "core/services/EngineCatalog.h"
#include "core/http/HTTP.h"
#include "core/services/LLMCatalog.h"
#include "core/http/ReplyJSON.h"
#include "core/http/URL.h"

namespace orvane::ServiceAccess {

namespace {

constexpr double requestTimeoutSeconds = 10;

// A GET of `url`, or nothing when the text is not an absolute URL with a host.
std::optional<HTTPRequest> get(const std::string& url)
{
    if (!URL::host(url))
        return std::nullopt;
    HTTPRequest request;
    request.method = "GET";
    request.url = url;
    request.timeoutSeconds = requestTimeoutSeconds;
    return request;
}

} // namespace

std::optional<APIAccess> access(std::string_view id)
{
    // An engine entry without access data falls through to the provider catalog under the same id.
    if (const EngineInfo* engine = EngineCatalog::info(id); engine && engine->access)
        return engine->access;
    if (const LLMInfo* provider = LLMCatalog::info(id))
        return provider->access;
    return std::nullopt;
}

bool sharesKeyWithAI(std::string_view engineID)
{
    const EngineInfo* engine = EngineCatalog::info(engineID);
    if (!engine || !engine->access)
        return false;
    for (const LLMInfo& provider : LLMCatalog::all()) {
        // Keys are matched by keyAccount, so this is true when both would read the same stored
        // key.
        if (provider.access && provider.access->keyAccount == engine->access->keyAccount)
            return true;
    }
    return false;
}

std::optional<OrvaneError> validate(
    const APIAccess& access, std::string_view key, const HTTPSession& session, std::stop_token stop)
{
    if (!access.validationURL)
        return std::nullopt;
    std::optional<HTTPRequest> request = get(*access.validationURL);
    if (!request)
        return OrvaneError::badResponse("url");
    request->authorize(access, key);
    // Every exception is turned into a returned value so validate never throws. Non-OrvaneError
    // exceptions become transport errors of kind other.
    try {
        HTTP::send(*request, access.service, session, stop);
        return std::nullopt;
    } catch (const OrvaneError& error) {
        return error;
    } catch (const std::exception& error) {
        return HTTP::transportError({HTTPSession::TransportFailure::Kind::other, error.what()});
    } catch (...) {
        return HTTP::transportError({HTTPSession::TransportFailure::Kind::other, "unknown error"});
    }
}

std::vector<std::string> fetchModels(const ModelListSpec& source, const std::optional<APIAccess>& access,
    const std::optional<std::string>& key, const HTTPSession& session, std::stop_token stop)
{
    std::optional<HTTPRequest> request = get(source.url);
    if (!request)
        throw OrvaneError::badResponse("url");
    if (access && key)
        request->authorize(*access, *key);
    // Errors name the service when access is given; otherwise the list URL's host, which exists
    // here since get() succeeded.
    const std::string provider = access ? access->service : URL::host(source.url).value_or("");

    const HTTPResponse response = HTTP::send(*request, provider, session, stop);
    const json::Value reply = HTTP::json(response.body);

    std::vector<std::string> ids;
    // A missing array yields an empty list, and entries without a string id are skipped.
    if (const json::Value* models = ReplyJSON::objectArray(reply, source.arrayKey)) {
        for (const json::Value& model : *models) {
            if (const std::string* id = ReplyJSON::stringMember(model, source.idKey))
                ids.push_back(*id);
        }
    }
    // The source decides the final filtering and order.
    return source.filter(ids);
}

} // namespace orvane::ServiceAccess
