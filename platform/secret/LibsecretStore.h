#pragma once

#include "platform/SecretStore.h"

namespace orvane {

// The user's keyring through the Secret Service (gnome-keyring, KWallet, …) by
// libsecret: items of the schema "com.zaq.orvane.apikeys" with the attributes
// "service" and "account", stored in the default collection. Every call gives up
// after the time-out (a keyring that hangs or an unlock prompt left open), and
// reports a keyring that is not running, locked or refusing as unavailable.
class LibsecretStore final : public SecretStore {
public:
    explicit LibsecretStore(double timeoutSeconds = 5.0);

    Lookup contains(std::string_view service, std::string_view account) override;
    Lookup read(std::string_view service, std::string_view account) override;
    Outcome write(
        std::string_view service, std::string_view account, std::string_view secret, std::string_view label) override;
    Outcome remove(std::string_view service, std::string_view account) override;

private:
    double timeoutSeconds_;
};

} // namespace orvane
