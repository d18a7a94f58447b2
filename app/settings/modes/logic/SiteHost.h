#pragma once

// What the add-site field of the application rules makes of the typed text:
// the host a new site rule gets, or why the text cannot become one.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::modes {

struct SiteHost {
    enum class Outcome {
        host,     // `host` is the host to add
        empty,    // nothing is left of the text: nothing is added, silently
        refused,  // a host that no page address could ever match
    };

    Outcome outcome = Outcome::empty;
    std::string host;

    // Trimmed of white space and line breaks at both ends, lower-cased, every
    // "https://" and then every "http://" removed wherever it stands, cut at
    // the first "/". Rules compare the host of a page's address, so a host
    // with white space inside, a "?" or "#", or a ":" (a port, or a scheme
    // other than those two) is refused.
    static SiteHost of(std::string_view typed);

    // The hint shown under the field while the text would be refused.
    static constexpr std::string_view refusalHint
        = "Такой сайт не узнать: нужен только адрес, без пробелов, порта, «?» и «#», например mail.google.com";

    friend bool operator==(const SiteHost&, const SiteHost&) = default;
};

} // namespace orvane::modes
