#pragma once

// Remembers, in the defaults store, the application version whose release
// notes were last considered, and tells which releases the user has not seen.

#include "core/changelog/Changelog.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class DefaultsStore;

class WhatsNewTracker {
public:
    // The key the application keeps the last seen version under.
    static constexpr std::string_view applicationKey = "tarvikkit.whatsNew.lastSeenVersion";

    WhatsNewTracker(DefaultsStore& defaults, std::string key);

    const std::string& key() const { return key_; }

    // The string stored under the key, if any.
    std::optional<std::string> lastSeenVersion() const;

    // Empty when nothing is stored; otherwise the released releases newer than
    // the stored version and not newer than `current`, in file order.
    std::vector<Changelog::Release> pending(const Changelog& changelog, std::string_view current) const;

    void markSeen(std::string_view version);

private:
    DefaultsStore* defaults_;
    std::string key_;
};

} // namespace orvane
