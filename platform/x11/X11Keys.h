#pragma once

// The one table between X key codes and the stored key numbering. X key codes
// here are those of the evdev keymap every current X server uses; like the
// stored codes they name a key's position, not the character the layout puts
// there. Keys X does not report (fn) have no row.

#include <cstdint>
#include <optional>
#include <set>

namespace orvane::X11Keys {

std::optional<std::uint16_t> storedCode(unsigned xKeyCode);
std::optional<unsigned> xKeyCode(std::uint16_t storedCode);

// A modifier key: its stored code, its side-specific flag and its family flag.
struct Modifier {
    std::uint16_t storedCode;
    std::uint64_t deviceFlag;
    std::uint64_t familyFlag;
};
std::optional<Modifier> modifier(unsigned xKeyCode);

// The event flags (device and family bits) while these X keys are down.
std::uint64_t flags(const std::set<unsigned>& downKeys);

// X key codes of the left-hand modifiers used to post a family flag.
unsigned postingModifier(std::uint64_t familyFlag);

// A stored-looking code for a key outside the table: never equal to a stored code.
inline std::uint16_t unmappedCode(unsigned xKeyCode)
{
    return static_cast<std::uint16_t>(0x8000u | xKeyCode);
}

} // namespace orvane::X11Keys
