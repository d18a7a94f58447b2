#pragma once

// The language menu of a mode: what it shows for a choice on an engine, and
// what picking one of its items makes of the choice.

#include <string>
#include <string_view>
#include <vector>

#include "core/engine/LanguageSet.h"
#include "core/engine/LanguageSupport.h"

namespace orvane::modes {

struct LanguageMenuItem {
    std::string code; // empty for "Авто"
    std::string title;
    bool checked = false;
    friend bool operator==(const LanguageMenuItem&, const LanguageMenuItem&) = default;
};

struct LanguageMenu {
    LanguageSet shown;                 // the choice fitted to the engine
    std::string label;                 // "Авто" or the names joined by " + "
    std::vector<LanguageMenuItem> items; // "Авто" first when the engine detects, then the engine's codes
    bool several = false;              // the codes stand under "Можно отметить несколько"

    static LanguageMenu of(const LanguageSet& chosen, const LanguageSupport& support);

    // The new choice for a picked item: automatic for "Авто" (empty code),
    // else the code toggled in the shown choice.
    LanguageSet picked(std::string_view code) const;

    // Several languages: the code's first occurrence removed when present
    // (none left means automatic), else appended. One language: that code alone.
    static LanguageSet toggled(std::string_view code, const LanguageSet& set, bool several);
};

} // namespace orvane::modes
