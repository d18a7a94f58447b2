#include "core/common/OrvaneErrorLog.h"

namespace orvane {

namespace {

std::size_t characterCount(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace

std::string logDescription(const OrvaneError& error)
{
    using Case = OrvaneError::Case;
    std::string out = "OrvaneError.";
    out += error.caseName();
    switch (error.kind()) {
    case Case::noAPIKey:
    case Case::invalidAPIKey:
    case Case::outOfCredits:
    case Case::rateLimited: out += "(" + error.provider() + ")"; break;
    case Case::server: out += "(" + error.provider() + ", " + std::to_string(error.status()) + ")"; break;
    case Case::badResponse:
        // Appended piece by piece: g++ 12 at -O3 takes "(" + std::to_string(…)
        // for an overlapping copy of absurd size (a known false positive of
        // its -Wrestrict).
        out.append("(").append(std::to_string(characterCount(error.message()))).append(" chars)");
        break;
    case Case::storage:
    case Case::timeout:
    case Case::emptyTranscript:
    case Case::cancelled: break;
    case Case::network:
    case Case::modelNotInstalled:
    case Case::engineUnavailable:
    case Case::serviceNotRunning:
    case Case::permissionDenied: out += "(" + error.message() + ")"; break;
    }
    return out;
}

} // namespace orvane
