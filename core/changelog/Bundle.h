#pragma once

// What the application ships beside its code: resources such as the release
// notes, the localizations it prefers for the user, and its information
// dictionary (version, name, update feed). The application's bundle reads Qt
// resources; tests use MemoryBundle.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane {

class Bundle {
public:
    virtual ~Bundle() = default;

    // The localizations of the bundle that best match the user's languages,
    // best first ("ru", "en-GB", …).
    virtual std::vector<std::string> preferredLocalizations() const = 0;

    // The bytes of the resource `name`.`extension`; absent when the bundle has
    // none or it cannot be read.
    virtual std::optional<std::string> resource(std::string_view name, std::string_view extension) const = 0;

    // The information dictionary: a JSON object of entries such as
    // "CFBundleShortVersionString" and "CFBundleName".
    virtual nlohmann::json info() const = 0;
};

// The localizations among `available` that the user's languages ask for, in
// the user's order ("en-GB" picks "en" as "en-GB"); the development
// localization alone when none matches.
std::vector<std::string> matchLocalizations(const std::vector<std::string>& userLanguages,
    const std::vector<std::string>& available, const std::string& development);

// A bundle held in memory.
class MemoryBundle : public Bundle {
public:
    MemoryBundle() = default;
    MemoryBundle(std::vector<std::string> localizations, std::map<std::string, std::string> resources,
        nlohmann::json info = nlohmann::json::object())
        : localizations_(std::move(localizations))
        , resources_(std::move(resources))
        , info_(std::move(info))
    {
    }

    std::vector<std::string> preferredLocalizations() const override { return localizations_; }
    std::optional<std::string> resource(std::string_view name, std::string_view extension) const override
    {
        auto found = resources_.find(std::string(name) + "." + std::string(extension));
        if (found == resources_.end())
            return std::nullopt;
        return found->second;
    }
    nlohmann::json info() const override { return info_; }

private:
    std::vector<std::string> localizations_;
    std::map<std::string, std::string> resources_; // keyed by "name.extension"
    nlohmann::json info_ = nlohmann::json::object();
};

} // namespace orvane
