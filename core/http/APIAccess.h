#pragma once

// How one service is reached with a user's API key: its display name, base
// URL, the account its key is kept under, where keys are made, how the key
// travels in a request, and where a key can be checked.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct APIAccess {
    // The name shown to the user; also the provider carried by OrvaneError.
    std::string service;
    // The root of the service's API; request paths are appended to it.
    std::string baseURL;
    // The secret-store account under which the user's key is kept.
    std::string keyAccount;
    // The web page where a user creates a key; empty when there is none.
    std::string keyURL;
    // The header that carries the key, and the text placed before the key in it.
    std::string authHeader;
    std::string authPrefix;
    // Further headers sent with every request that carries the key.
    std::map<std::string, std::string> extraHeaders;
    // Absolute URL fetched to check a key; absent when keys cannot be checked.
    std::optional<std::string> validationURL;

    // ORVANE_OPENAI_BASE_URL, read once, may move the OpenAI API to a service
    // on this machine (the end-to-end test's stand-in).
    static const APIAccess& openAI();
    static const APIAccess& groq();
    static const APIAccess& deepgram();
    static const APIAccess& elevenLabs();
    static const APIAccess& lmStudio();
    static const APIAccess& anthropic();

    // The headers of a request made with `key`: the extra headers plus the
    // authorisation header (which replaces an extra header of exactly its name).
    std::map<std::string, std::string> headers(std::string_view key) const;

    // `override` when it is an address on this machine ("127.0.0.1" or
    // "localhost"), else `official`: a variable can never send a key elsewhere.
    static std::string localOverride(std::string official, const char* override);

    // True when the base URL's host is "localhost" or "127.0.0.1" (exact text).
    bool isOnThisMac() const;

    friend bool operator==(const APIAccess&, const APIAccess&) = default;
};

} // namespace orvane
