/*
 * Turns one request into a response or an OrvaneError. send asks the session to perform the
 * request and passes 2xx replies through. It maps transport failures through transportError and
 * classifies other statuses, using errorMessage to read text from the body. errorMessage first
 * tries known JSON error shapes through messageOfJSON, then falls back to the head of the raw
 * body. Every text that can reach an error or the log first passes through redacted with the
 * request's secrets.
 */
#include "core/http/HTTP.h"

#include <algorithm>
#include <string_view>

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/common/TextServices.h"

namespace orvane::HTTP {

namespace {

std::string_view asText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// An empty secret is skipped because find("") matches at every position and the loop would never
// end.
std::string redacted(std::string text, const std::vector<std::string>& secrets)
{
    for (const std::string& secret : secrets) {
        if (secret.empty())
            continue;
        // The search resumes just past the inserted "***", so replaced text is never scanned
        // again; for "k=abcabc" with secret "abc" the result is "k=******".
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}

const std::string* stringAt(const orvane::json::Value& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return nullptr;
    return it->get_ptr<const std::string*>();
}

// Returns the first string found, in this order: error.message, a string error, err_msg, message,
// detail.message, msg of detail's first element, then a string detail. A non-object or an empty
// object gives no message.
std::optional<std::string> messageOfJSON(const orvane::json::Value& top)
{
    if (!top.is_object() || top.empty())
        return std::nullopt;
    auto member = [&top](const char* key) -> const orvane::json::Value* {
        auto it = top.find(key);
        return it == top.end() ? nullptr : &*it;
    };
    if (const auto* error = member("error"); error && error->is_object()) {
        if (const std::string* s = stringAt(*error, "message"))
            return *s;
    }
    if (const std::string* s = stringAt(top, "error"))
        return *s;
    if (const std::string* s = stringAt(top, "err_msg"))
        return *s;
    if (const std::string* s = stringAt(top, "message"))
        return *s;
    if (const auto* detail = member("detail")) {
        if (detail->is_object()) {
            if (const std::string* s = stringAt(*detail, "message"))
                return *s;
        }
        // A single non-object element makes the array give nothing; for {"detail":[{"msg":"field
        // required"}]} the message is "field required".
        if (detail->is_array() && !detail->empty()) {
            bool allObjects = true;
            for (const auto& element : *detail)
                allObjects = allObjects && element.is_object();
            if (allObjects) {
                if (const std::string* s = stringAt(detail->front(), "msg"))
                    return *s;
            }
        }
        if (detail->is_string())
            return detail->get<std::string>();
    }
    return std::nullopt;
}

} // namespace

// A function-local static is built on the first call, and that construction is thread-safe; every
// caller shares the one session.
const std::shared_ptr<const HTTPSession>& session()
{
    static const std::shared_ptr<const HTTPSession> shared = std::make_shared<const HTTPSession>();
    return shared;
}

HTTPResponse send(
    const HTTPRequest& request, std::string_view provider, const HTTPSession& session, std::stop_token stop)
{
    HTTPSession::Outcome outcome = session.perform(request, stop);
    if (auto* failure = std::get_if<HTTPSession::TransportFailure>(&outcome))
        throw transportError(*failure, request.secrets);
    HTTPResponse response = std::move(std::get<HTTPResponse>(outcome));
    // A status that is not three digits, such as 0, means no HTTP reply was recognised.
    if (response.status < 100 || response.status > 999)
        throw OrvaneError::badResponse("not an HTTP response");
    if (response.status >= 200 && response.status <= 299)
        return response;

    const std::string message = errorMessage(response.body, request.secrets);
    const std::string name(provider);
    switch (response.status) {
    case 401:
    case 403: throw OrvaneError::invalidAPIKey(name);
    case 402: throw OrvaneError::outOfCredits(name);
    // The check ignores case: "You exceeded your current quota" gives outOfCredits, while "Too
    // many requests" gives rateLimited.
    case 429: {
        const std::string lower = TextServices::lowercased(message);
        for (const char* word : {"quota", "credit", "billing"}) {
            if (lower.find(word) != std::string::npos)
                throw OrvaneError::outOfCredits(name);
        }
        throw OrvaneError::rateLimited(name);
    }
    default: throw OrvaneError::server(name, response.status, message);
    }
}

// Cancellation and an oversize reply return without logging. Every other kind is logged with
// secrets redacted, then becomes timeout or a network error carrying a fixed user-facing text.
OrvaneError transportError(const HTTPSession::TransportFailure& failure, const std::vector<std::string>& secrets)
{
    using Kind = HTTPSession::TransportFailure::Kind;
    switch (failure.kind) {
    case Kind::cancelled: return OrvaneError::cancelled();
    case Kind::tooLarge: return OrvaneError::badResponse(failure.description);
    default: break;
    }
    CoreLog::warn("HTTP: " + redacted(failure.description, secrets));
    switch (failure.kind) {
    case Kind::timedOut: return OrvaneError::timeout();
    case Kind::offline: return OrvaneError::network("сеть недоступна.");
    case Kind::hostNotFound: return OrvaneError::network("адрес сервера не найден.");
    case Kind::refused: return OrvaneError::network("сервер не принимает подключения.");
    case Kind::secureChannel: return OrvaneError::network("не удалось установить защищённое соединение.");
    case Kind::interrupted: return OrvaneError::network("соединение прервалось.");
    default: return OrvaneError::network("не удалось связаться с сервером.");
    }
}

orvane::json::Value json(std::span<const std::uint8_t> body)
{
    std::optional<orvane::json::Value> value = orvane::json::tryParse(asText(body));
    // Only an object is accepted; an array or a number also gives badResponse, whose text tells
    // the size but none of the content.
    if (!value || !value->is_object())
        throw OrvaneError::badResponse("not JSON, " + std::to_string(body.size()) + " bytes");
    return std::move(*value);
}

std::string errorMessage(std::span<const std::uint8_t> body, const std::vector<std::string>& secrets)
{
    constexpr std::size_t headBytes = 200;
    const std::string_view text = asText(body);
    if (std::optional<orvane::json::Value> value = orvane::json::tryParse(text)) {
        if (std::optional<std::string> message = messageOfJSON(*value))
            return redacted(*message, secrets);
    }
    // Secrets go before the cut: a secret that crosses byte 200 would leave
    // its prefix in the head.
    std::string head = redacted(std::string(text), secrets);
    head.resize(std::min(head.size(), headBytes));
    // The cut at byte 200 can split a multibyte character; the text then fails the check and the
    // result is empty rather than broken.
    if (!TextServices::isValidUtf8(head))
        return {};
    return head;
}

} // namespace orvane::HTTP
