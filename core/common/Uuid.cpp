#include "core/common/Uuid.h"

#include <algorithm>
#include <cstdint>

#include <uuid/uuid.h>

namespace orvane {

Uuid Uuid::random()
{
    uuid_t raw;
    uuid_generate_random(raw);
    std::array<std::uint8_t, 16> bytes;
    std::copy(std::begin(raw), std::end(raw), bytes.begin());
    return Uuid(bytes);
}

namespace {

// The value of each hex digit of either case; -1 for every other byte.
constexpr std::array<std::int8_t, 256> hexDigits = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 10; ++i)
        table['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i)
        table['a' + i] = table['A' + i] = static_cast<std::int8_t>(10 + i);
    return table;
}();

// Where the two digits of each byte begin.
constexpr std::array<std::uint8_t, 16> digitOffsets = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

} // namespace

// The form libuuid reads: 36 characters, hyphens at 8, 13, 18 and 23, hex
// digits of either case everywhere else. Read here through a table of digits
// instead of libuuid's per-group strtoul, which dominated loading a large
// history.
std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    auto digit = [&](std::size_t at) { return hexDigits[static_cast<unsigned char>(text[at])]; };
    std::array<std::uint8_t, 16> bytes;
    int invalid = 0; // negative once any digit is not one
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = digit(digitOffsets[i]);
        const int low = digit(digitOffsets[i] + 1u);
        invalid |= high | low;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    if (invalid < 0)
        return std::nullopt;
    return Uuid(bytes);
}

std::string Uuid::string() const
{
    uuid_t raw;
    std::copy(bytes_.begin(), bytes_.end(), std::begin(raw));
    char buffer[37];
    uuid_unparse_upper(raw, buffer);
    return std::string(buffer, 36);
}

bool Uuid::isNil() const
{
    return std::all_of(bytes_.begin(), bytes_.end(), [](auto b) { return b == 0; });
}

} // namespace orvane
