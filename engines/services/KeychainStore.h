#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/services/KeyProvider.h"

namespace orvane {

class SecretStore;

// The API keys of the cloud services in the user's keyring: one item per key
// account (the catalog's APIAccess::keyAccount) under the service
// "com.zaq.orvane.apikeys". The only code that touches those items.
//
// Whether a key is stored is remembered per account, since the user interface
// asks on every redraw; only a definite answer is remembered (a keyring that is
// locked or not running yet is asked again next time), and an answer that was
// being fetched while a key was set or removed is not kept. Keys themselves are
// never kept in memory: get() reads the keyring every time.
//
// Every operation may be called from any thread; no lock is held during a
// keyring call. Nothing is logged: keys never reach a log line.
class KeychainStore {
public:
    static constexpr std::string_view service = "com.zaq.orvane.apikeys";

    explicit KeychainStore(SecretStore& keyring);

    // Whether a key is stored; false when the keyring cannot be asked.
    bool has(const std::string& account);
    // The key, or none (also when the keyring cannot be asked or in demo mode).
    std::optional<std::string> get(const std::string& account);
    // Stores the key trimmed of white space and line breaks; false for an
    // empty key (nothing is touched) or when the keyring refused.
    bool set(std::string_view key, const std::string& account);
    // What removing a key came to.
    enum class Removal {
        removed,
        notStored, // there was no key under the account
        refused,   // the keyring could not be asked or refused
    };
    // Removes the account's key; a missing one is no error, only reported.
    Removal remove(const std::string& account);

    // While true, has() answers false and get() none for every account, while
    // set() and remove() still change the keyring (the screenshot mode).
    void setDemo(bool demo);
    bool demo() const;

    // A key provider for a client: get(account) at the moment it is called.
    KeyProvider keyProvider(std::string account);

private:
    void forget(const std::string& account);

    SecretStore& keyring_;

    mutable std::mutex demoMutex_;
    bool demo_ = false;

    std::mutex presenceMutex_;
    std::map<std::string, bool> presence_;
    // Bumped by every set and remove, before and after the keyring call, so
    // that a has() that overlapped one keeps nothing.
    std::map<std::string, std::uint64_t> generation_;
};

} // namespace orvane
