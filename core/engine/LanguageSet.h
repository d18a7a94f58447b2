#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/common/Json.h"

namespace orvane {

// The recognition languages a user chose, most preferred first. The empty set
// means the engine detects the language by itself.
struct LanguageSet {
    std::vector<std::string> codes;

    LanguageSet() = default;
    explicit LanguageSet(std::vector<std::string> codes)
        : codes(std::move(codes))
    {
    }

    static LanguageSet automatic() { return {}; }
    static LanguageSet russian() { return LanguageSet({"ru"}); }
    static LanguageSet english() { return LanguageSet({"en"}); }
    static LanguageSet russianEnglish() { return LanguageSet({"ru", "en"}); }
    // The twelve codes the system knows by name, in menu order.
    static const std::vector<std::string>& known();

    std::optional<std::string> primaryCode() const;
    bool isAuto() const { return codes.empty(); }
    // The languages whose filler-word lists apply; Russian and English when automatic.
    std::vector<std::string> fillerCodes() const;

    // The first-launch default from the system's preferred languages ("ru-RU", "en_US", …).
    static LanguageSet fromSystem(const std::vector<std::string>& preferredLanguages);

    // A bare array of codes. Reading also takes the older single-string form.
    json::Value toJson() const;
    static LanguageSet fromJson(const json::Value& value);

    friend bool operator==(const LanguageSet&, const LanguageSet&) = default;
};

} // namespace orvane

template <>
struct std::hash<orvane::LanguageSet> {
    std::size_t operator()(const orvane::LanguageSet& set) const noexcept
    {
        std::size_t h = std::hash<std::size_t>{}(set.codes.size());
        for (const auto& code : set.codes)
            h = h * 31 + std::hash<std::string>{}(code);
        return h;
    }
};
