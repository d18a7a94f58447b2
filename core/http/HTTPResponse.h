#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/http/HTTPHeaders.h"

namespace orvane {

// What came back for one request: the status, the headers of the final
// response and the body.
struct HTTPResponse {
    int status = 0;
    HTTPHeaders headers;
    std::vector<std::uint8_t> body;

    std::optional<std::string> header(std::string_view name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

} // namespace orvane
