/*
 * Wraps a SecretStore with a per-account presence cache guarded by a generation counter. has()
 * answers from the cache or asks the keyring. set() and remove() call forget() before and after
 * their keyring call, so no answer fetched across a write is kept. get() goes to the keyring on
 * every call, and demo mode hides keys from has() and get() only.
 */
#include "engines/services/KeychainStore.h"

#include "core/common/TextServices.h"
#include "platform/SecretStore.h"

namespace orvane {

KeychainStore::KeychainStore(SecretStore& keyring)
    : keyring_(keyring)
{
}

bool KeychainStore::demo() const
{
    std::lock_guard lock(demoMutex_);
    return demo_;
}

void KeychainStore::setDemo(bool demo)
{
    std::lock_guard lock(demoMutex_);
    demo_ = demo;
}

bool KeychainStore::has(const std::string& account)
{
    if (demo()) {
        return false;
    }
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(presenceMutex_);
        if (const auto found = presence_.find(account); found != presence_.end()) {
            return found->second;
        }
        // Read under the lock so the later comparison can tell whether set() or remove() ran
        // meanwhile. For example, has() records 0, set() bumps it to 1 and then 2, and the answer
        // is returned but not cached.
        generation = generation_[account];
    }
    const auto answer = keyring_.contains(service, account);
    if (answer.status == SecretStore::Status::unavailable) {
        return false; // not remembered: the next call asks again
    }
    const bool stored = answer.status == SecretStore::Status::found;
    {
        std::lock_guard lock(presenceMutex_);
        if (generation_[account] == generation) {
            presence_[account] = stored;
        }
    }
    return stored;
}

std::optional<std::string> KeychainStore::get(const std::string& account)
{
    if (demo()) {
        return std::nullopt;
    }
    auto answer = keyring_.read(service, account);
    if (answer.status != SecretStore::Status::found) {
        return std::nullopt;
    }
    return std::move(answer.secret);
}

void KeychainStore::forget(const std::string& account)
{
    std::lock_guard lock(presenceMutex_);
    presence_.erase(account);
    ++generation_[account];
}

bool KeychainStore::set(std::string_view key, const std::string& account)
{
    const std::string trimmed = TextServices::trimmed(key);
    if (trimmed.empty()) {
        return false;
    }
    forget(account);
    const auto outcome = keyring_.write(service, account, trimmed, "Orvane — ключ API: " + account);
    forget(account);
    return outcome.ok;
}

KeychainStore::Removal KeychainStore::remove(const std::string& account)
{
    forget(account);
    const auto before = keyring_.contains(service, account);
    const auto outcome = keyring_.remove(service, account);
    forget(account);
    // Refused when the removal failed or the prior lookup could not answer, because then it is
    // unknown whether a key existed.
    if (!outcome.ok || before.status == SecretStore::Status::unavailable) {
        return Removal::refused;
    }
    return before.status == SecretStore::Status::notFound ? Removal::notStored : Removal::removed;
}

KeyProvider KeychainStore::keyProvider(std::string account)
{
    // Captures this, so the provider must not outlive the store; each call reads the keyring anew.
    return [this, account = std::move(account)] { return get(account); };
}

} // namespace orvane
