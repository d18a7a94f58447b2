#pragma once

#include <array>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/CaseNames.h"

namespace orvane {

// The one error type of the application. Every failure of the core, the engine
// back-ends, the language-model clients and the history store is one of these
// fifteen cases. Thrown as an exception; compared as a value.
class OrvaneError : public std::exception {
public:
    enum class Case {
        noAPIKey,
        invalidAPIKey,
        outOfCredits,
        rateLimited,
        network,
        server,
        badResponse,
        modelNotInstalled,
        engineUnavailable,
        serviceNotRunning,
        storage,
        permissionDenied,
        timeout,
        emptyTranscript,
        cancelled,
    };

    static OrvaneError noAPIKey(std::string provider);
    static OrvaneError invalidAPIKey(std::string provider);
    static OrvaneError outOfCredits(std::string provider);
    static OrvaneError rateLimited(std::string provider);
    static OrvaneError network(std::string description);
    static OrvaneError server(std::string provider, int status, std::string message);
    static OrvaneError badResponse(std::string what);
    static OrvaneError modelNotInstalled(std::string what);
    static OrvaneError engineUnavailable(std::string what);
    static OrvaneError serviceNotRunning(std::string what);
    static OrvaneError storage(std::string what);
    static OrvaneError permissionDenied(std::string what);
    static OrvaneError timeout();
    static OrvaneError emptyTranscript();
    static OrvaneError cancelled();

    Case kind() const { return kind_; }
    // The case name as written in logs ("noAPIKey", "server", …).
    std::string_view caseName() const;

    // Provider display name of noAPIKey … rateLimited and server; empty otherwise.
    const std::string& provider() const { return provider_; }
    // The text payload: network description, server message, badResponse text, …
    const std::string& message() const { return message_; }
    // HTTP status of server; 0 otherwise.
    int status() const { return status_; }

    // false only for emptyTranscript and cancelled: every other failure lets
    // the next engine of the fallback order try.
    bool shouldFallback() const;

    // One-line log form: OrvaneError.<case>(<payload>).
    std::string logText() const;

    const char* what() const noexcept override { return what_.c_str(); }

    friend bool operator==(const OrvaneError& a, const OrvaneError& b)
    {
        return a.kind_ == b.kind_ && a.provider_ == b.provider_ && a.status_ == b.status_ && a.message_ == b.message_;
    }

private:
    OrvaneError(Case kind, std::string provider, int status, std::string message);

    Case kind_;
    std::string provider_;
    int status_ = 0;
    std::string message_;
    std::string what_;
};

template <>
struct CaseNames<OrvaneError::Case> {
    using C = OrvaneError::Case;
    static constexpr std::array<std::pair<C, std::string_view>, 15> table{{
        {C::noAPIKey, "noAPIKey"},
        {C::invalidAPIKey, "invalidAPIKey"},
        {C::outOfCredits, "outOfCredits"},
        {C::rateLimited, "rateLimited"},
        {C::network, "network"},
        {C::server, "server"},
        {C::badResponse, "badResponse"},
        {C::modelNotInstalled, "modelNotInstalled"},
        {C::engineUnavailable, "engineUnavailable"},
        {C::serviceNotRunning, "serviceNotRunning"},
        {C::storage, "storage"},
        {C::permissionDenied, "permissionDenied"},
        {C::timeout, "timeout"},
        {C::emptyTranscript, "emptyTranscript"},
        {C::cancelled, "cancelled"},
    }};
};

} // namespace orvane
