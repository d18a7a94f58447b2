#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A 128-bit UUID. Written as 36 upper-case characters with hyphens; read in
// either case.
class Uuid {
public:
    Uuid() = default; // the nil UUID
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes)
        : bytes_(bytes)
    {
    }

    static Uuid random();
    static std::optional<Uuid> parse(std::string_view text);

    std::string string() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    bool isNil() const;

    // Compared as two words: the compiler calls memcmp for the arrays, which
    // costs more than the comparison in a hash table's lookup.
    friend bool operator==(const Uuid& a, const Uuid& b)
    {
        std::uint64_t x[2];
        std::uint64_t y[2];
        std::memcpy(x, a.bytes_.data(), sizeof x);
        std::memcpy(y, b.bytes_.data(), sizeof y);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace orvane

template <>
struct std::hash<orvane::Uuid> {
    std::size_t operator()(const orvane::Uuid& u) const noexcept
    {
        std::size_t h = 1469598103934665603ull;
        for (auto b : u.bytes())
            h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
