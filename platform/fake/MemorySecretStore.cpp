/*
 * Keeps secrets in a map keyed by (service, account) behind one mutex, with counters for contains,
 * read and write calls. While an unavailable error is set, every lookup and change fails with that
 * text before touching the map, but the counters still rise. contains() copies the test hook under
 * the lock and runs it after releasing the lock, so the hook can call back into the store.
 */
#include "platform/fake/MemorySecretStore.h"

namespace orvane {

SecretStore::Lookup MemorySecretStore::contains(std::string_view service, std::string_view account)
{
    Lookup answer;
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        ++contains_;
        // An unavailable answer carries no secret, only the error text.
        if (unavailable_) {
            answer = {Status::unavailable, {}, *unavailable_};
        } else {
            answer.status
                = items_.contains({std::string(service), std::string(account)}) ? Status::found : Status::notFound;
        }
        // Copied under the lock so that a concurrent setContainsHook cannot change the hook while
        // this call runs it.
        hook = containsHook_;
    }
    // Runs outside the lock: std::mutex is not recursive, so a hook that called any store method
    // under the lock would deadlock.
    if (hook) {
        hook();
    }
    return answer;
}

SecretStore::Lookup MemorySecretStore::read(std::string_view service, std::string_view account)
{
    std::lock_guard lock(mutex_);
    ++reads_;
    if (unavailable_) {
        return {Status::unavailable, {}, *unavailable_};
    }
    const auto found = items_.find({std::string(service), std::string(account)});
    if (found == items_.end()) {
        // A missing item is notFound with no error text, unlike the unavailable case.
        return {Status::notFound, {}, {}};
    }
    return {Status::found, found->second.secret, {}};
}

SecretStore::Outcome MemorySecretStore::write(
    std::string_view service, std::string_view account, std::string_view secret, std::string_view label)
{
    std::lock_guard lock(mutex_);
    ++writes_;
    if (unavailable_) {
        return {false, *unavailable_};
    }
    // An existing entry for the same service and account is overwritten, both its secret and its
    // label.
    items_[{std::string(service), std::string(account)}] = {std::string(secret), std::string(label)};
    return {true, {}};
}

SecretStore::Outcome MemorySecretStore::remove(std::string_view service, std::string_view account)
{
    std::lock_guard lock(mutex_);
    if (unavailable_) {
        return {false, *unavailable_};
    }
    // Removing a missing item still reports success; removals have no counter.
    items_.erase({std::string(service), std::string(account)});
    return {true, {}};
}

void MemorySecretStore::setUnavailable(std::optional<std::string> error)
{
    std::lock_guard lock(mutex_);
    unavailable_ = std::move(error);
}

void MemorySecretStore::setContainsHook(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    containsHook_ = std::move(hook);
}

std::map<std::pair<std::string, std::string>, MemorySecretStore::Item> MemorySecretStore::items() const
{
    std::lock_guard lock(mutex_);
    return items_;
}

int MemorySecretStore::containsCalls() const
{
    std::lock_guard lock(mutex_);
    return contains_;
}

int MemorySecretStore::readCalls() const
{
    std::lock_guard lock(mutex_);
    return reads_;
}

int MemorySecretStore::writeCalls() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

} // namespace orvane
