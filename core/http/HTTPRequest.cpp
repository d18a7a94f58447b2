#include "core/http/HTTPRequest.h"

#include <algorithm>

#include "core/http/APIAccess.h"

namespace orvane {

// Erasing first lets the new spelling of the name replace the stored one; plain assignment would
// keep the old key's letter case.
void HTTPRequest::setHeader(std::string_view name, std::string value)
{
    auto it = headers.find(name);
    if (it != headers.end())
        headers.erase(it);
    headers.emplace(std::string(name), std::move(value));
}

std::optional<std::string> HTTPRequest::header(std::string_view name) const
{
    auto it = headers.find(name);
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

void HTTPRequest::authorize(const APIAccess& access, std::string_view key)
{
    for (auto& [name, value] : access.headers(key))
        setHeader(name, value);
    // Each key is recorded once, so authorising again does not grow the secret list.
    if (!key.empty() && std::find(secrets.begin(), secrets.end(), key) == secrets.end())
        secrets.emplace_back(key);
}

} // namespace orvane
