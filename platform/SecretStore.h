#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The user's keyring: one secret per (service, account) pair. Every call gives
// a definite answer or says that the keyring could not be asked (not running,
// locked, refused, timed out), so that callers never mistake "could not ask"
// for "no secret". Implementations are safe to call from any thread.
class SecretStore {
public:
    enum class Status {
        found,
        notFound,
        unavailable, // the keyring could not answer; `error` says why
    };

    struct Lookup {
        Status status = Status::unavailable;
        std::string secret; // only when found and the secret was asked for
        std::string error;  // only when unavailable

        friend bool operator==(const Lookup&, const Lookup&) = default;
    };

    struct Outcome {
        bool ok = false;
        std::string error; // only when not ok

        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    virtual ~SecretStore() = default;

    // Whether an item exists, without reading its secret (and so without
    // asking the user to unlock the keyring).
    virtual Lookup contains(std::string_view service, std::string_view account) = 0;
    // The item's secret.
    virtual Lookup read(std::string_view service, std::string_view account) = 0;
    // Replaces the item's secret, or adds the item. `label` is what a keyring
    // manager shows for it.
    virtual Outcome write(
        std::string_view service, std::string_view account, std::string_view secret, std::string_view label)
        = 0;
    // Removes the item; a missing item is no error.
    virtual Outcome remove(std::string_view service, std::string_view account) = 0;
};

} // namespace orvane
