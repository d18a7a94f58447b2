/*
 * Keeps API keys in the desktop keyring through libsecret's blocking password calls, each item
 * matched by its "service" and "account" attributes under one fixed schema. Every public call
 * copies its string views into std::strings so the C calls get NUL-terminated text, creates a
 * Deadline and passes its cancellable to the call, then turns any GError into an unavailable
 * status and a message through reason. The Deadline must outlive the call, since its destructor
 * ends and joins the timer thread.
 */
#include "platform/secret/LibsecretStore.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace orvane {

namespace {

const SecretSchema* schema()
{
    // Function-local static, so the schema is built once and the returned pointer stays valid for
    // every call; the entry with a null name ends the attribute list.
    static const SecretSchema value = {"com.zaq.orvane.apikeys", SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &value;
}

// A cancellable that cancels itself once the time-out passes, unless the call
// finished first.
class Deadline {
public:
    // The timer thread takes and later drops its own reference to the cancellable. It starts in
    // the constructor body, after the mutex, condition and flags it uses have been constructed.
    explicit Deadline(double seconds)
        : cancellable_(g_cancellable_new())
    {
        g_object_ref(cancellable_);
        timer_ = std::thread([this, cancellable = cancellable_, seconds] {
            std::unique_lock lock(mutex_);
            // wait_for with a predicate returns false only when the time ran out with finished_
            // still false. With a 5 s time-out and a call that returns after 1 s, the destructor
            // sets finished_ at 1 s, the wait ends and no cancel happens.
            if (!done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return finished_; })) {
                expired_ = true;
                g_cancellable_cancel(cancellable);
            }
            g_object_unref(cancellable);
        });
    }
    // finished_ is set under the lock before the notify, so the waiting thread cannot miss the
    // wake-up; the join ensures the thread is done with the members before they are destroyed.
    ~Deadline()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        timer_.join();
        g_object_unref(cancellable_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return cancellable_; }
    bool expired()
    {
        std::lock_guard lock(mutex_);
        return expired_;
    }

private:
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool expired_ = false;
    std::thread timer_;
};

// A user-readable reason for a failed keyring call; consumes the error.
std::string reason(GError* error, Deadline& deadline, double seconds)
{
    std::string text;
    // The time-out is checked first because a cancelled call also returns an error, which would
    // otherwise read as an ordinary failure.
    if (deadline.expired()) {
        char limit[32];
        // %g prints the default 5.0 as "5".
        std::snprintf(limit, sizeof limit, "%g", seconds);
        text = std::string("Хранилище ключей не ответило за ") + limit + " с";
    } else if (error
        && (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
            || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)
            || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND))) {
        text = std::string("Служба хранения ключей (Secret Service) не запущена: ") + error->message;
    } else if (error && g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED)) {
        text = std::string("Хранилище ключей заблокировано: ") + error->message;
    } else if (error) {
        text = std::string("Хранилище ключей недоступно: ") + error->message;
    } else {
        text = "Хранилище ключей недоступно";
    }
    if (error) {
        g_error_free(error);
    }
    return text;
}

} // namespace

LibsecretStore::LibsecretStore(double timeoutSeconds)
    : timeoutSeconds_(timeoutSeconds)
{
}

SecretStore::Lookup LibsecretStore::contains(std::string_view service, std::string_view account)
{
    const std::string s(service), a(account);
    Deadline deadline(timeoutSeconds_);
    GError* error = nullptr;
    // Searching reads attributes only: no unlock prompt, and it works while the
    // collection is locked.
    GList* items = secret_password_search_sync(schema(), SECRET_SEARCH_ALL, deadline.cancellable(), &error, "service",
        s.c_str(), "account", a.c_str(), nullptr);
    // Any items are still freed before returning; g_list_free_full accepts a null list.
    if (error) {
        g_list_free_full(items, g_object_unref);
        return {Status::unavailable, {}, reason(error, deadline, timeoutSeconds_)};
    }
    // Only the presence of a match matters, not how many items SECRET_SEARCH_ALL returned.
    const bool found = items != nullptr;
    g_list_free_full(items, g_object_unref);
    return {found ? Status::found : Status::notFound, {}, {}};
}

SecretStore::Lookup LibsecretStore::read(std::string_view service, std::string_view account)
{
    const std::string s(service), a(account);
    Deadline deadline(timeoutSeconds_);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(
        schema(), deadline.cancellable(), &error, "service", s.c_str(), "account", a.c_str(), nullptr);
    if (error) {
        if (secret) {
            secret_password_free(secret);
        }
        return {Status::unavailable, {}, reason(error, deadline, timeoutSeconds_)};
    }
    if (!secret) {
        return {Status::notFound, {}, {}};
    }
    Lookup answer{Status::found, secret, {}};
    secret_password_free(secret);
    // A stored value that is not valid UTF-8 is reported as notFound with no message, as if no key
    // were stored.
    if (!g_utf8_validate(answer.secret.data(), gssize(answer.secret.size()), nullptr)) {
        return {Status::notFound, {}, {}};
    }
    return answer;
}

SecretStore::Outcome LibsecretStore::write(
    std::string_view service, std::string_view account, std::string_view secret, std::string_view label)
{
    const std::string s(service), a(account), value(secret), l(label);
    Deadline deadline(timeoutSeconds_);
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, l.c_str(), value.c_str(),
        deadline.cancellable(), &error, "service", s.c_str(), "account", a.c_str(), nullptr);
    // A store that fails without an error still gets a reason: the time-out message if the
    // deadline expired, otherwise the generic one.
    if (!stored || error) {
        return {false, reason(error, deadline, timeoutSeconds_)};
    }
    return {true, {}};
}

SecretStore::Outcome LibsecretStore::remove(std::string_view service, std::string_view account)
{
    const std::string s(service), a(account);
    Deadline deadline(timeoutSeconds_);
    GError* error = nullptr;
    // The boolean result is not read; only an error counts as failure, so removing a key that does
    // not exist reports success.
    secret_password_clear_sync(
        schema(), deadline.cancellable(), &error, "service", s.c_str(), "account", a.c_str(), nullptr);
    if (error) {
        return {false, reason(error, deadline, timeoutSeconds_)};
    }
    return {true, {}};
}

} // namespace orvane
