#pragma once

// The HTTP layer every network call goes through: the shared session, one send
// operation that turns every status and transport failure into an OrvaneError,
// and the readers of reply bodies.

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "core/http/HTTPSession.h"
#include "core/common/Json.h"
#include "core/common/OrvaneError.h"

namespace orvane::HTTP {

// The one session of the process, created on first use.
const std::shared_ptr<const HTTPSession>& session();

// Sends the request once. Returns the response for a status of 200 to 299;
// otherwise throws OrvaneError: cancelled, timeout or network for transport
// failures, invalidAPIKey (401, 403), outOfCredits (402, or 429 speaking of
// quota, credit or billing), rateLimited (other 429) or server for the rest.
// `provider` is the service's display name carried by those errors. No secret
// of the request appears in an error text.
HTTPResponse send(
    const HTTPRequest& request, std::string_view provider, const HTTPSession& session, std::stop_token stop = {});

// The error a failed transfer becomes: cancelled, timeout, badResponse for a
// reply past the size cap, otherwise network with the user's text for the
// kind of failure. The transport's own (English) description goes to the log
// only, with every secret replaced by "***".
OrvaneError transportError(const HTTPSession::TransportFailure& failure, const std::vector<std::string>& secrets = {});

// The body as a JSON object; badResponse "not JSON, <n> bytes" otherwise.
orvane::json::Value json(std::span<const std::uint8_t> body);

// A readable message from an error body, with every secret replaced by "***"
// before it is cut to length; possibly empty, never throws.
std::string errorMessage(std::span<const std::uint8_t> body, const std::vector<std::string>& secrets = {});

} // namespace orvane::HTTP
