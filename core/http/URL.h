#pragma once

// URLs are kept as text; these helpers read and extend them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::URL {

using QueryItem = std::pair<std::string, std::string>;

// The host part of an absolute URL, as written; absent when the text has no
// host or does not parse.
std::optional<std::string> host(std::string_view url);

// The URL with one path component appended after a single "/".
std::string appendingPath(std::string_view base, std::string_view component);

// Percent-encodes every byte except the unreserved characters A-Z a-z 0-9 - . _ ~
std::string percentEncoded(std::string_view text);

// The URL followed by "?" and the items, name and value each percent-encoded
// on its own, so that no value can add, end or change an item.
std::string withQuery(std::string_view url, const std::vector<QueryItem>& items);

} // namespace orvane::URL
