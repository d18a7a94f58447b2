#include "core/common/Uuid.h"

#include <algorithm>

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

// The form libuuid reads: 36 characters, hyphens at 8, 13, 18 and 23, hex
// digits of either case everywhere else. Read here without libuuid's
// per-group strtoul, which dominated loading a large history.
std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::array<std::uint8_t, 16> bytes;
    std::size_t at = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (at == 8 || at == 13 || at == 18 || at == 23) {
            if (text[at] != '-')
                return std::nullopt;
            ++at;
        }
        const int high = hexValue(text[at]);
        const int low = hexValue(text[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
        at += 2;
    }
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
