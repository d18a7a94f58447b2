#include "core/text/Tidying.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "core/common/TextServices.h"
#include "core/text/Characters.h"
#include "core/text/TextPatterns.h"
#include "core/text/TidyingPaths.h"
#include "core/text/UnitBlock.h"
#include "core/text/Utf8Coding.h"

namespace orvane::Tidying {

namespace {

using icu::UnicodeString;

// What tidying tells apart of a code unit, by code unit so that the units
// are classified without a branch. The low bits are the unit's own; the high
// bits say which units after it make it one to look at (a blank before a
// blank, a space before closing punctuation, a separator before anything).
constexpr uint8_t blank = 1, closing = 2, separating = 4, anyUnit = 8;
constexpr uint8_t blankNext = blank << 4, closingNext = closing << 4, anyNext = anyUnit << 4;

constexpr std::u16string_view blankCharacters = u"\t ";
constexpr std::u16string_view separatingCharacters = u",!?;";
constexpr std::u16string_view closingCharacters = u",.!?;:\u2026";
// The closing characters that are no separators.
constexpr std::u16string_view closingOnlyCharacters = u".:\u2026";
static_assert([] {
    for (const char16_t c : closingCharacters)
        if (separatingCharacters.find(c) == std::u16string_view::npos && closingOnlyCharacters.find(c) == std::u16string_view::npos)
            return false;
    return closingCharacters.size() == separatingCharacters.size() + closingOnlyCharacters.size();
}());

constexpr std::array<uint8_t, 0x10000> unitClasses = [] {
    std::array<uint8_t, 0x10000> classes{};
    for (char16_t c : blankCharacters)
        classes[c] = blank | blankNext;
    classes[u' '] |= closingNext; // only a space goes before closing punctuation
    for (char16_t c : separatingCharacters)
        classes[c] |= separating | anyNext;
    for (char16_t c : closingCharacters)
        classes[c] |= closing;
    return classes;
}();

uint8_t classOf(char16_t c)
{
    return unitClasses[c];
}

// Whether a unit followed by `next` is other than copied as it is (when no
// separator comes before it).
bool needsLook(char16_t unit, char16_t next)
{
    // The next unit's blank and closing bits, and the bit every unit has.
    const auto nextBits = static_cast<uint8_t>(((classOf(next) & (blank | closing)) | anyUnit) << 4);
    return (classOf(unit) & nextBits) != 0;
}

// Whether any of the eight units from `units` on does, each followed by the
// unit after it.
bool anyNeedsLook(const char16_t* units)
{
    using namespace UnitBlock;
    const Units block = load(units);
    const Units next = load(units + 1);
    const Mask space = block == static_cast<uint16_t>(u' ');
    const Mask blankBeforeBlank = oneOf(block, blankCharacters) & oneOf(next, blankCharacters);
    const Mask spaceBeforeClosing = space & oneOf(next, closingCharacters);
    return any(oneOf(block, separatingCharacters) | blankBeforeBlank | spaceBeforeClosing);
}

// The lanes of `block` that hold one of `characters`.
ORVANE_AVX512 inline uint32_t lanesOf(__m512i block, std::u16string_view characters)
{
    uint32_t lanes = 0;
    for (const char16_t c : characters)
        lanes |= _mm512_cmpeq_epi16_mask(block, _mm512_set1_epi16(static_cast<short>(c)));
    return lanes;
}

// Writes the units from `i` on that are copied as they are (no separator
// before the first), 32 at a time, up to the first other one or the text's
// last unit (which has no unit after it to tell): where it stopped. What
// follows each unit is read off the block's own lanes, the last one's from
// the unit after the block.
template <typename Writer>
ORVANE_AVX512 int32_t quietAvx512(const char16_t* in, int32_t i, int32_t end, Writer& out)
{
    while (i + 1 < end) {
        const int32_t left = end - i;
        const uint32_t inText = left >= 32 ? ~0u : _bzhi_u32(~0u, static_cast<unsigned>(left));
        const uint32_t followed = left > 32 ? ~0u : _bzhi_u32(~0u, static_cast<unsigned>(left - 1));
        const __m512i block = _mm512_maskz_loadu_epi16(inText, in + i);
        const uint32_t space = _mm512_cmpeq_epi16_mask(block, _mm512_set1_epi16(u' '));
        const uint32_t blanks = space | _mm512_cmpeq_epi16_mask(block, _mm512_set1_epi16(u'\t'));
        const uint32_t separators = lanesOf(block, separatingCharacters);
        const uint32_t closers = separators | lanesOf(block, closingOnlyCharacters);
        const uint32_t after = left > 32 ? classOf(in[i + 32]) : 0;
        const uint32_t blankNextLanes = blanks >> 1 | ((after & blank) != 0 ? 1u << 31 : 0);
        const uint32_t closingNextLanes = closers >> 1 | ((after & closing) != 0 ? 1u << 31 : 0);
        const uint32_t stops = separators | (blanks & blankNextLanes) | (space & closingNextLanes) | ~followed;
        if (stops != 0) {
            const auto quiet = static_cast<int32_t>(_tzcnt_u32(stops));
            out.putLanes(block, _bzhi_u32(~0u, static_cast<unsigned>(quiet)), in + i);
            return i + quiet;
        }
        out.putLanes(block, ~0u, in + i);
        i += 32;
    }
    return i;
}

bool isWhiteSpace(UChar32 c)
{
    return c < 0x80 ? c == u' ' || (c >= u'\t' && c <= u'\r') : u_isUWhiteSpace(c);
}

// Writes UTF-16 code units as they come.
class Utf16Writer {
public:
    explicit Utf16Writer(char16_t* out)
        : out_(out)
    {
    }
    void put(char16_t unit) { out_[written_++] = unit; }
    void putBlock(const char16_t* units)
    {
        std::copy_n(units, UnitBlock::size, out_ + written_);
        written_ += UnitBlock::size;
    }
    // The units of `block` in the lanes set in `lanes`, which are the first ones.
    ORVANE_AVX512 void putLanes(__m512i block, uint32_t lanes, const char16_t*)
    {
        _mm512_mask_storeu_epi16(out_ + written_, lanes, block);
        written_ += _mm_popcnt_u32(lanes);
    }
    int32_t written() const { return written_; }

private:
    char16_t* out_;
    int32_t written_ = 0;
};

// The part of the text that tidying keeps: without leading , ; : and white
// space and without trailing white space. Nothing of either end shows in the
// result, and the rest is tidied as it would be with them: a space added
// after a leading separator goes with the leading part, and a blank's fate
// depends only on what follows it.
std::pair<int32_t, int32_t> keptPart(const char16_t* in, int32_t n)
{
    int32_t begin = 0;
    while (begin < n) {
        int32_t next = begin;
        UChar32 c;
        U16_NEXT(in, next, n, c);
        if (c != u',' && c != u';' && c != u':' && !isWhiteSpace(c))
            break;
        begin = next;
    }
    int32_t end = n;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U16_PREV(in, begin, previous, c);
        if (!isWhiteSpace(c))
            break;
        end = previous;
    }
    return {begin, end};
}

// The spacing repairs in one pass over [begin, end). It gives what these
// regular-expression replacements give, each applied to the whole result of
// the one before (\s is the White_Space property):
//   "[ \t]{2,}" → " "
//   " +([,.!?;:…])" → "$1"
//   "([,!?;])(?=[\p{L}])" → "$1 "
// Most units are copied as they are, told apart without a branch: any unit
// but a blank or a separator, and a blank alone that does not stand before
// closing punctuation, unless it follows a separator.
template <VectorPath path, typename Writer>
void spaced(const char16_t* in, int32_t begin, int32_t end, Writer& out)
{
    // Whether the last character written, as the second replacement leaves
    // it, is one that a letter is kept apart from.
    bool afterSeparating = false;
    for (int32_t i = begin; i < end;) {
        if (!afterSeparating) {
            if constexpr (path == VectorPath::avx512) {
                i = quietAvx512(in, i, end, out);
            } else {
                for (; i + UnitBlock::size < end && !anyNeedsLook(in + i); i += UnitBlock::size)
                    out.putBlock(in + i);
                for (; i + 1 < end && !needsLook(in[i], in[i + 1]); ++i)
                    out.put(in[i]);
            }
        }
        const char16_t unit = in[i];
        const uint8_t classes = classOf(unit);
        if ((classes & blank) != 0) {
            // A run of blanks is one space, or the blank itself when alone,
            // and nothing before closing punctuation when it is a space.
            int32_t j = i + 1;
            while (j < end && (classOf(in[j]) & blank) != 0)
                ++j;
            const char16_t space = j - i >= 2 ? u' ' : unit;
            if (!(space == u' ' && j < end && (classOf(in[j]) & closing) != 0)) {
                out.put(space);
                afterSeparating = false;
            }
            i = j;
            continue;
        }
        if (afterSeparating) {
            int32_t after = i;
            UChar32 c;
            U16_NEXT(in, after, end, c);
            if (U_GET_GC_MASK(c) & U_GC_L_MASK)
                out.put(u' ');
        }
        // A separator is never part of a surrogate pair, and a letter is
        // looked at from its first unit.
        out.put(unit);
        afterSeparating = (classes & separating) != 0;
        ++i;
    }
}

// Whether and how the first of a text's user-perceived characters is raised:
// when it is lower case, unless the second one is upper case (as in
// "iPhone"). `characters` begin the text and are at least two unless the
// text has fewer.
struct Raise {
    std::string_view first;
    std::string raised;
};

std::optional<Raise> raisedFirst(const std::vector<std::string_view>& characters)
{
    if (characters.empty() || !Characters::isLowercase(characters[0]))
        return std::nullopt;
    if (characters.size() >= 2 && Characters::isUppercase(characters[1]))
        return std::nullopt;
    return Raise{characters[0], TextServices::uppercased(characters[0])};
}

// The user-perceived characters of a text, at least the first three of them.
// Where the first three code points are printable ASCII or basic Cyrillic
// letters, they are the first three characters: none of those joins a
// character with its neighbours.
std::vector<std::string_view> firstCharacters(std::string_view text)
{
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; characters.size() < 3 && at < text.size();) {
        const auto lead = static_cast<uint8_t>(text[at]);
        const auto next = at + 1 < text.size() ? static_cast<uint8_t>(text[at + 1]) : uint8_t{0};
        std::size_t length = 0;
        if (lead >= 0x20 && lead < 0x7F)
            length = 1;
        else if ((lead == 0xD0 || lead == 0xD1) && (next & 0xC0) == 0x80) // U+0400…U+047F
            length = (((lead & 0x1F) << 6) | (next & 0x3F)) < 0x460 ? 2 : 0;
        if (length == 0)
            return Characters::split(text);
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

// The first two characters are those of a short prefix when it holds a third
// one: a character boundary depends only on the text around it. The prefix
// is the shortest run of whole code points of at least this many UTF-16 units.
constexpr int32_t prefixUnits = 64;

UnicodeString capitalizedFirst(UnicodeString text)
{
    const int32_t prefix = text.length() <= prefixUnits ? text.length() : text.moveIndex32(prefixUnits - 1, 1);
    std::string head = TextPatterns::toUtf8(UnicodeString(text, 0, prefix));
    std::vector<std::string_view> characters = firstCharacters(head);
    if (characters.size() < 3 && prefix < text.length()) {
        head = TextPatterns::toUtf8(text);
        characters = firstCharacters(head);
    }
    const std::optional<Raise> raise = raisedFirst(characters);
    if (!raise)
        return text;
    const int32_t firstLength = TextPatterns::toUnicode(raise->first).length();
    return text.replace(0, firstLength, TextPatterns::toUnicode(raise->raised));
}

void capitalizeFirst(std::string& text)
{
    std::size_t prefix = 0;
    for (int32_t units = 0; prefix < text.size() && units < prefixUnits;) {
        const auto lead = static_cast<uint8_t>(text[prefix]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += length == 4 ? 2 : 1;
        prefix = std::min(text.size(), prefix + length);
    }
    std::vector<std::string_view> characters = firstCharacters(std::string_view(text).substr(0, prefix));
    if (characters.size() < 3 && prefix < text.size())
        characters = firstCharacters(text);
    if (const std::optional<Raise> raise = raisedFirst(characters))
        text.replace(0, raise->first.size(), raise->raised);
}

template <typename Writer>
void spaced(const char16_t* in, int32_t begin, int32_t end, Writer& out, VectorPath path)
{
    if (path == VectorPath::avx512)
        spaced<VectorPath::avx512>(in, begin, end, out);
    else
        spaced<VectorPath::portable>(in, begin, end, out);
}

} // namespace

UnicodeString tidied(const UnicodeString& text)
{
    return tidied(text, fastestPath());
}

std::string tidiedUtf8(const UnicodeString& text)
{
    return tidiedUtf8(text, fastestPath());
}

UnicodeString tidied(const UnicodeString& text, VectorPath path)
{
    const char16_t* in = text.getBuffer();
    const auto [begin, end] = keptPart(in, text.length());
    const int32_t length = end - begin;
    // A space goes in after at most every other character.
    UnicodeString result;
    char16_t* out = result.getBuffer(length + length / 2 + 1);
    if (!out)
        return text;
    Utf16Writer writer(out);
    spaced(in, begin, end, writer, path);
    result.releaseBuffer(writer.written());
    return capitalizedFirst(std::move(result));
}

std::string tidiedUtf8(const UnicodeString& text, VectorPath path)
{
    const char16_t* in = text.getBuffer();
    const auto [begin, end] = keptPart(in, text.length());
    const auto length = static_cast<std::size_t>(end - begin);
    // Three bytes a unit at most, a space after at most every other one.
    const auto written = std::make_unique_for_overwrite<char8_t[]>((length + length / 2 + 1) * 3);
    Utf8Coding::Writer writer(written.get());
    spaced(in, begin, end, writer, path);
    std::string result(reinterpret_cast<const char*>(written.get()), writer.finish());
    capitalizeFirst(result);
    return result;
}

} // namespace orvane::Tidying
