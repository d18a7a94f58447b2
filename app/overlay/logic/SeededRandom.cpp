/*
 * Seeds a SplitMix64 stream from a 16-byte identifier and turns each 64-bit draw into a double, in
 * [0, 1) or in a range; equal identifiers give equal sequences.
 */
#include "app/overlay/logic/SeededRandom.h"

namespace orvane::overlay {

SeededRandom::SeededRandom(const std::array<std::uint8_t, 16>& identifier)
{
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    for (int i = 0; i < 8; ++i) {
        hi = (hi << 8) | identifier[i];
        lo = (lo << 8) | identifier[8 + i];
    }
    state = hi ^ (lo * gamma);
}

std::uint64_t SeededRandom::next()
{
    // The state advances before mixing, so the first draw already differs from the seeded state.
    state += gamma;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SeededRandom::unit()
{
    // The top 53 bits times 2^-53 give at most 1 − 2^-53, never 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double SeededRandom::in(double a, double b)
{
    double d = b - a;
    return a + unit() * d;
}

} // namespace orvane::overlay
