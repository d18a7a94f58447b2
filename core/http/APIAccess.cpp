/*
 * Builds one APIAccess per service as a function-local static, made once on first call, giving its
 * base URL, account name, key page, authentication header and prefix, extra headers and a URL for
 * checking a key. headers joins these into a request's header map.
 */
#include "core/http/APIAccess.h"

#include <cstdlib>

#include "core/http/URL.h"

namespace orvane {

namespace {

APIAccess bearer(
    std::string service, std::string baseURL, std::string account, std::string keyURL, std::string validationPath)
{
    // The validation URL is the base URL plus the path, so a local override of the base also moves
    // the key check there.
    std::string validation = baseURL + validationPath;
    return APIAccess{std::move(service), std::move(baseURL), std::move(account), std::move(keyURL), "Authorization",
        "Bearer ", {}, std::move(validation)};
}

} // namespace

std::string APIAccess::localOverride(std::string official, const char* override)
{
    // An unset or empty variable keeps the official URL.
    if (!override || !*override)
        return official;
    const std::optional<std::string> host = URL::host(override);
    return host && (*host == "127.0.0.1" || *host == "localhost") ? std::string(override) : official;
}

const APIAccess& APIAccess::openAI()
{
    static const APIAccess value
        = bearer("OpenAI", localOverride("https://api.openai.com/v1", std::getenv("ORVANE_OPENAI_BASE_URL")), "openai",
            "https://platform.openai.com/api-keys", "/models");
    return value;
}

const APIAccess& APIAccess::groq()
{
    static const APIAccess value
        = bearer("Groq", "https://api.groq.com/openai/v1", "groq", "https://console.groq.com/keys", "/models");
    return value;
}

const APIAccess& APIAccess::deepgram()
{
    static const APIAccess value{"Deepgram", "https://api.deepgram.com/v1", "deepgram", "https://console.deepgram.com",
        "Authorization", "Token ", {}, "https://api.deepgram.com/v1/projects"};
    return value;
}

const APIAccess& APIAccess::elevenLabs()
{
    static const APIAccess value{"ElevenLabs", "https://api.elevenlabs.io/v1", "elevenlabs",
        "https://elevenlabs.io/app/settings/api-keys", "xi-api-key", "", {}, "https://api.elevenlabs.io/v1/models"};
    return value;
}

const APIAccess& APIAccess::lmStudio()
{
    static const APIAccess value{
        "LM Studio", "http://localhost:1234/v1", "lmstudio", "", "Authorization", "Bearer ", {}, std::nullopt};
    return value;
}

const APIAccess& APIAccess::anthropic()
{
    static const APIAccess value{"Anthropic", "https://api.anthropic.com/v1", "anthropic",
        "https://console.anthropic.com/settings/keys", "x-api-key", "", {{"anthropic-version", "2023-06-01"}},
        "https://api.anthropic.com/v1/models"};
    return value;
}

std::map<std::string, std::string> APIAccess::headers(std::string_view key) const
{
    std::map<std::string, std::string> result = extraHeaders;
    // The authentication header is set after copying the extra headers, so it replaces one of the
    // same name; the prefix is joined directly, giving "Bearer " plus the key, or the bare key
    // when the prefix is empty.
    result[authHeader] = authPrefix + std::string(key);
    return result;
}

bool APIAccess::isOnThisMac() const
{
    std::optional<std::string> host = URL::host(baseURL);
    return host && (*host == "localhost" || *host == "127.0.0.1");
}

} // namespace orvane
