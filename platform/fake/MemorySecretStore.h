#pragma once

#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <utility>

#include "platform/SecretStore.h"

namespace orvane {

// An in-memory keyring. A test can make it unavailable (as a locked or absent
// keyring), count the calls, and run a hook inside a call to stage races.
class MemorySecretStore final : public SecretStore {
public:
    struct Item {
        std::string secret;
        std::string label;

        friend bool operator==(const Item&, const Item&) = default;
    };

    Lookup contains(std::string_view service, std::string_view account) override;
    Lookup read(std::string_view service, std::string_view account) override;
    Outcome write(
        std::string_view service, std::string_view account, std::string_view secret, std::string_view label) override;
    Outcome remove(std::string_view service, std::string_view account) override;

    // While set, every call fails with this error and changes nothing.
    void setUnavailable(std::optional<std::string> error);
    // Called inside contains() after the answer is taken, before it is returned.
    void setContainsHook(std::function<void()> hook);

    // What is stored, keyed by (service, account).
    std::map<std::pair<std::string, std::string>, Item> items() const;
    int containsCalls() const;
    int readCalls() const;
    int writeCalls() const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Item> items_;
    std::optional<std::string> unavailable_;
    std::function<void()> containsHook_;
    int contains_ = 0;
    int reads_ = 0;
    int writes_ = 0;
};

} // namespace orvane
