#pragma once

#include <map>
#include <string>
#include <string_view>

namespace orvane {

// HTTP header names compare without regard to ASCII letter case.
struct HeaderNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

using HTTPHeaders = std::map<std::string, std::string, HeaderNameLess>;

} // namespace orvane
