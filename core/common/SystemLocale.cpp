/*
 * Reports the user's locale, either from an override set by setOverride or, when none is set, by
 * reading the environment afresh on every call to current. The override lives in function-local
 * statics guarded by their own mutex, so current and setOverride may be called from any thread.
 * The environment path takes identifiers from the colon-separated LANGUAGE list in order, appends
 * the first non-empty of LC_ALL, LC_MESSAGES and LANG unless it is already listed, and derives the
 * language code from the first entry.
 */
#include "core/common/SystemLocale.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace orvane::SystemLocale {

namespace {

std::mutex& overrideMutex()
{
    static std::mutex m;
    return m;
}

std::optional<LocaleInfo>& overrideSlot()
{
    static std::optional<LocaleInfo> slot;
    return slot;
}

// "ru_RU.UTF-8@euro" -> "ru_RU"; "C" and "POSIX" name no language.
std::optional<std::string> localeIdentifier(std::string_view value)
{
    // Everything from the first '.' or '@' is dropped; with neither present, find_first_of gives
    // npos and the whole value is kept, so "en_US" stays as it is.
    auto cut = value.find_first_of(".@");
    value = value.substr(0, cut);
    if (value.empty() || value == "C" || value == "POSIX")
        return std::nullopt;
    return std::string(value);
}

const char* firstSet(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const char* v = std::getenv(name);
        // An empty value counts as unset, so LC_ALL set to nothing falls through to LC_MESSAGES.
        if (v && *v)
            return v;
    }
    return nullptr;
}

LocaleInfo fromEnvironment()
{
    LocaleInfo info;
    if (const char* language = std::getenv("LANGUAGE"); language && *language) {
        std::string_view list(language);
        while (!list.empty()) {
            auto colon = list.find(':');
            if (auto id = localeIdentifier(list.substr(0, colon)))
                info.preferredLanguages.push_back(*id);
            if (colon == std::string_view::npos)
                break;
            list.remove_prefix(colon + 1);
        }
    }
    if (const char* locale = firstSet({"LC_ALL", "LC_MESSAGES", "LANG"})) {
        if (auto id = localeIdentifier(locale)) {
            if (std::find(info.preferredLanguages.begin(), info.preferredLanguages.end(), *id)
                == info.preferredLanguages.end())
                info.preferredLanguages.push_back(*id);
        }
    }
    if (!info.preferredLanguages.empty()) {
        const std::string& first = info.preferredLanguages.front();
        // The code is what comes before the first '-' or '_', so "ru_RU" gives "ru" and "pt-BR"
        // gives "pt"; an entry with neither separator is used whole.
        std::string code = first.substr(0, first.find_first_of("-_"));
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!code.empty())
            info.languageCode = code;
    }
    return info;
}

} // namespace

LocaleInfo current()
{
    {
        std::lock_guard lock(overrideMutex());
        // The copy is taken under the lock, and the environment is read only after the lock is
        // released.
        if (overrideSlot())
            return *overrideSlot();
    }
    return fromEnvironment();
}

void setOverride(std::optional<LocaleInfo> info)
{
    std::lock_guard lock(overrideMutex());
    overrideSlot() = std::move(info);
}

} // namespace orvane::SystemLocale
