#pragma once

// The one table of the windows' symbols: a symbol name of the settings
// texts ("gearshape.fill", "chevron.down", …) and the freedesktop icon that
// draws it, or the small picture bundled with the application where the
// icon theme has none.

#include <optional>
#include <span>
#include <string_view>

namespace orvane::kit {

struct SymbolIcon {
    // A freedesktop icon name (a symbolic one, recoloured when drawn); empty when bundled.
    std::string_view themeName;
    // A picture bundled in the resources (":/symbols/…svg"); empty when the theme has it.
    std::string_view bundled;
    friend bool operator==(const SymbolIcon&, const SymbolIcon&) = default;
};

namespace IconTable {
// The icon of a symbol; nothing for a symbol the table does not know.
std::optional<SymbolIcon> icon(std::string_view symbol);
// What an unknown symbol is drawn with.
inline constexpr SymbolIcon fallback{"image-missing-symbolic", {}};
// Every symbol with its icon, in the table's order.
std::span<const std::pair<std::string_view, SymbolIcon>> all();
} // namespace IconTable

} // namespace orvane::kit
