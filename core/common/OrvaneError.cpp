/*
 * Builds OrvaneError values through one private constructor. Each factory fills only the fields
 * its case uses and leaves the rest empty or 0 (provider empty, status 0, message empty), so
 * operator== compares like with like. The log text is built once at construction and kept in
 * what_, which what() returns.
 */
#include "core/common/OrvaneError.h"

#include <utility>

namespace orvane {

OrvaneError::OrvaneError(Case kind, std::string provider, int status, std::string message)
    : kind_(kind)
    , provider_(std::move(provider))
    , status_(status)
    , message_(std::move(message))
{
    // Computed here because the fields never change afterwards, so the pointer what() hands out
    // stays valid as long as the error lives.
    what_ = logText();
}

OrvaneError OrvaneError::noAPIKey(std::string p)
{
    return {Case::noAPIKey, std::move(p), 0, {}};
}
OrvaneError OrvaneError::invalidAPIKey(std::string p)
{
    return {Case::invalidAPIKey, std::move(p), 0, {}};
}
OrvaneError OrvaneError::outOfCredits(std::string p)
{
    return {Case::outOfCredits, std::move(p), 0, {}};
}
OrvaneError OrvaneError::rateLimited(std::string p)
{
    return {Case::rateLimited, std::move(p), 0, {}};
}
// Network, badResponse and the cases below carry their text in message and leave provider empty.
OrvaneError OrvaneError::network(std::string d)
{
    return {Case::network, {}, 0, std::move(d)};
}
OrvaneError OrvaneError::server(std::string p, int status, std::string m)
{
    return {Case::server, std::move(p), status, std::move(m)};
}
OrvaneError OrvaneError::badResponse(std::string w)
{
    return {Case::badResponse, {}, 0, std::move(w)};
}
OrvaneError OrvaneError::modelNotInstalled(std::string w)
{
    return {Case::modelNotInstalled, {}, 0, std::move(w)};
}
OrvaneError OrvaneError::engineUnavailable(std::string w)
{
    return {Case::engineUnavailable, {}, 0, std::move(w)};
}
OrvaneError OrvaneError::serviceNotRunning(std::string w)
{
    return {Case::serviceNotRunning, {}, 0, std::move(w)};
}
OrvaneError OrvaneError::storage(std::string w)
{
    return {Case::storage, {}, 0, std::move(w)};
}
OrvaneError OrvaneError::permissionDenied(std::string w)
{
    return {Case::permissionDenied, {}, 0, std::move(w)};
}
OrvaneError OrvaneError::timeout()
{
    return {Case::timeout, {}, 0, {}};
}
OrvaneError OrvaneError::emptyTranscript()
{
    return {Case::emptyTranscript, {}, 0, {}};
}
OrvaneError OrvaneError::cancelled()
{
    return {Case::cancelled, {}, 0, {}};
}

std::string_view OrvaneError::caseName() const
{
    return orvane::caseName(kind_);
}

bool OrvaneError::shouldFallback() const
{
    return kind_ != Case::emptyTranscript && kind_ != Case::cancelled;
}

std::string OrvaneError::logText() const
{
    std::string out = "OrvaneError.";
    out += caseName();
    // For example server("P", 503, "busy") gives OrvaneError.server(provider: "P", status: 503,
    // message: "busy"), and timeout() gives just OrvaneError.timeout.
    switch (kind_) {
    case Case::noAPIKey:
    case Case::invalidAPIKey:
    case Case::outOfCredits:
    case Case::rateLimited: out += "(provider: \"" + provider_ + "\")"; break;
    case Case::server:
        out += "(provider: \"" + provider_ + "\", status: " + std::to_string(status_) + ", message: \"" + message_
            + "\")";
        break;
    case Case::timeout:
    case Case::emptyTranscript:
    case Case::cancelled: break;
    // Network, badResponse, modelNotInstalled, engineUnavailable, serviceNotRunning, storage and
    // permissionDenied land here with their full message quoted.
    default: out += "(\"" + message_ + "\")"; break;
    }
    return out;
}

} // namespace orvane
