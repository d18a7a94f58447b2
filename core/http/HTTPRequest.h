#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/http/HTTPHeaders.h"

namespace orvane {

struct APIAccess;

// One HTTP request as the clients build it and the session sends it.
struct HTTPRequest {
    std::string method = "GET";
    std::string url;
    HTTPHeaders headers;
    std::vector<std::uint8_t> body;
    // The longest the whole exchange may take; the session's own limit caps it.
    double timeoutSeconds = 60;
    // Texts that must never reach an error text or a log line (the keys that
    // `authorize` put into the headers).
    std::vector<std::string> secrets;

    // Sets a header, replacing a value already there under any letter case of the name.
    void setHeader(std::string_view name, std::string value);
    std::optional<std::string> header(std::string_view name) const;

    // Sets the access data's headers for `key` (extra headers and the
    // authorisation header), replacing values already there, and remembers the
    // key as a secret.
    void authorize(const APIAccess& access, std::string_view key);
};

} // namespace orvane
