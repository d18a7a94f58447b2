#pragma once

// An HTTP client session on libcurl. It keeps nothing on disk (no cookies, no
// cache), adds the application's User-Agent to every request, follows no
// redirects, fails at once when the network is unreachable, caps every request
// at its time-out, caps every reply body (as decompressed) at a size no real
// reply reaches, and lets a stop request reach a transfer in flight.
// One session may be used from any number of threads at once.

#include <cstddef>
#include <stop_token>
#include <string>
#include <variant>

#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"

namespace orvane {

class HTTPSession {
public:
    struct Configuration {
        std::string userAgent = "Orvane/0.1 (Linux)";
        // Upper limit of every request's time-out, in seconds.
        double requestTimeoutSeconds = 60;
        // Upper limit of a reply body after decompression, in bytes. Transcripts,
        // model answers and model lists stay far below it; a reply that passes
        // it ends the transfer.
        std::size_t maxReplyBytes = 64 * 1024 * 1024;
    };

    // Why a transfer did not produce a response.
    struct TransportFailure {
        enum class Kind {
            cancelled,
            timedOut,
            tooLarge,
            offline,       // no route to the server: the network is down or unreachable
            hostNotFound,  // the server's name does not resolve
            refused,       // the server's machine answers, nothing listens there
            secureChannel, // the TLS handshake or the certificate check failed
            interrupted,   // the connection broke off while sending or receiving
            other,
        };
        Kind kind = Kind::other;
        // The transport's own description of the failure, for the log.
        std::string description;

        bool operator==(const TransportFailure&) const = default;
    };

    // The failure a libcurl result code stands for; `osErrno` is the system's
    // error number of the last connection attempt (0 when there was none).
    static TransportFailure failure(int curlCode, long osErrno, std::string description);

    using Outcome = std::variant<HTTPResponse, TransportFailure>;

    HTTPSession();
    explicit HTTPSession(Configuration configuration);

    HTTPSession(const HTTPSession&) = delete;
    HTTPSession& operator=(const HTTPSession&) = delete;

    const Configuration& configuration() const { return configuration_; }

    // Performs one request. Any status counts as a response; the mapping of
    // statuses and failures to errors is HTTP::send's.
    Outcome perform(const HTTPRequest& request, std::stop_token stop) const;

private:
    Configuration configuration_;
};

} // namespace orvane
