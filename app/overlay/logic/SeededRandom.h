#pragma once

// The deterministic generator of the hand-drawn style: SplitMix64 seeded from
// a 16-byte identifier. A plain value, owned by one drawing.

#include <array>
#include <cstdint>

namespace orvane::overlay {

struct SeededRandom {
    static constexpr std::uint64_t gamma = 0x9E3779B97F4A7C15ull;

    std::uint64_t state = 0;

    // hi = bytes 0–7 big-endian, lo = bytes 8–15 big-endian; state = hi ^ (lo × γ).
    explicit SeededRandom(const std::array<std::uint8_t, 16>& identifier);

    std::uint64_t next();
    // A double in [0, 1): the top 53 bits of one draw.
    double unit();
    // a + unit × (b − a), one draw.
    double in(double a, double b);

    friend bool operator==(const SeededRandom&, const SeededRandom&) = default;
};

} // namespace orvane::overlay
