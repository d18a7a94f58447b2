#pragma once

// The small vocabularies the pill's model, view and styles share.

#include <cstdint>

namespace orvane::overlay {

// The pill buttons the pointer can hover.
enum class PillButton { cancel, pause, confirm, dismiss };

// The glyphs of the round buttons; the pencil style seeds its marks with the
// position of a glyph in this list.
enum class PillGlyph : std::uint8_t { xmark = 0, pause = 1, play = 2, checkmark = 3 };

inline int position(PillGlyph glyph)
{
    return static_cast<int>(glyph);
}

// What colours a round button's face (both styles): the red of recording, the
// accent colour, or the quiet secondary.
enum class ButtonTint { quiet, accent, recording };

// A prominent button is always the accent colour; a resting one is quiet; the
// pointer turns the cancel cross red and every other glyph the accent colour.
inline ButtonTint buttonTint(PillGlyph glyph, bool prominent, bool hovered)
{
    if (prominent)
        return ButtonTint::accent;
    if (!hovered)
        return ButtonTint::quiet;
    return glyph == PillGlyph::xmark ? ButtonTint::recording : ButtonTint::accent;
}

} // namespace orvane::overlay
