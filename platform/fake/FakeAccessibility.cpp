/*
 * Reads and replaces the selection of a fake element, turning its UTF-16 offsets into byte
 * positions in the UTF-8 value.
 */
#include "platform/fake/FakeAccessibility.h"

namespace orvane {

namespace {

// The byte offset of a UTF-16 offset in UTF-8 text (clamped to the end).
std::size_t byteOffset(const std::string& text, std::int64_t units)
{
    std::size_t i = 0;
    std::int64_t counted = 0;
    while (i < text.size() && counted < units) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // A 4-byte sequence counts as two UTF-16 units, so an offset inside it lands after it: in
        // "aé😀" an offset of 3 gives byte 7.
        counted += len == 4 ? 2 : 1;
        i += len;
    }
    return std::min(i, text.size());
}

} // namespace

std::optional<std::string> FakeElement::selectedText()
{
    if (!value || !selectionSpan)
        return std::nullopt;
    const std::size_t from = byteOffset(*value, selectionSpan->start);
    const std::size_t to = byteOffset(*value, selectionSpan->start + selectionSpan->length);
    return value->substr(from, to - from);
}

bool FakeElement::insertAtCaret(const std::string& text)
{
    if (refusesInsert || !value || !selectionSpan)
        return false;
    ++inserts;
    const std::size_t from = byteOffset(*value, selectionSpan->start);
    const std::size_t to = byteOffset(*value, selectionSpan->start + selectionSpan->length);
    value = value->substr(0, from) + text + value->substr(to);
    // The selection collapses to a caret after the inserted text, measured in UTF-16 units.
    // `inserts` counts only the inserts that were accepted.
    selectionSpan = TextSpan{selectionSpan->start + static_cast<std::int64_t>(TextServices::utf16Length(text)), 0};
    return true;
}

} // namespace orvane
