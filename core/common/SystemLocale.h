#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The user's locale as the system reports it. Read from the environment
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) unless a test or the application has
// set an override.
struct LocaleInfo {
    // Short language code of the current locale ("ru"); absent when unknown.
    std::optional<std::string> languageCode;
    // Preferred languages, most preferred first, in locale-identifier form ("ru-RU", "en_US").
    std::vector<std::string> preferredLanguages;

    friend bool operator==(const LocaleInfo&, const LocaleInfo&) = default;
};

namespace SystemLocale {

LocaleInfo current();
void setOverride(std::optional<LocaleInfo> info);

// Sets an override for the lifetime of the object.
class ScopedOverride {
public:
    explicit ScopedOverride(LocaleInfo info) { setOverride(std::move(info)); }
    ~ScopedOverride() { setOverride(std::nullopt); }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;
};

} // namespace SystemLocale
} // namespace orvane
