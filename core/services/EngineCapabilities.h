/*
 * A bit-set value type: each named trait is one bit of rawValue, a set is the OR of its traits,
 * and every set operation is a single bitwise expression, usable at compile time. The defaulted
 * equality compares rawValue, so two sets are equal exactly when they hold the same bits.
 */
#pragma once

// The traits of a speech engine, as the bits of one signed 64-bit integer.

#include <cstdint>
#include <initializer_list>

namespace orvane {

struct EngineCapabilities {
    std::int64_t rawValue = 0;

    constexpr EngineCapabilities() = default;
    constexpr explicit EngineCapabilities(std::int64_t raw)
        : rawValue(raw)
    {
    }
    // A braced list ORs its members, so Caps{a, b} holds both bits; an empty list gives the empty
    // set, and naming a member twice changes nothing.
    constexpr EngineCapabilities(std::initializer_list<EngineCapabilities> members)
    {
        for (EngineCapabilities m : members)
            rawValue |= m.rawValue;
    }

    // Tends to invent text on silence or noise.
    static const EngineCapabilities hallucinatesOnSilence;
    // Needs a one-time preparation on this machine before its first use.
    static const EngineCapabilities needsCompile;
    static const EngineCapabilities acceptsVocabulary;
    // Produces partial results while audio streams in.
    static const EngineCapabilities supportsStreaming;
    static const EngineCapabilities worksOffline;
    // Decodes chunks while the recording is still running.
    static const EngineCapabilities decodesWhileRecording;

    constexpr bool isEmpty() const { return rawValue == 0; }
    // Every bit of m must be set here, so the empty set is contained in any set; for example 0b101
    // contains 0b001 but not 0b011.
    constexpr bool contains(EngineCapabilities m) const { return (rawValue & m.rawValue) == m.rawValue; }
    constexpr EngineCapabilities unionWith(EngineCapabilities o) const
    {
        return EngineCapabilities(rawValue | o.rawValue);
    }
    constexpr EngineCapabilities intersection(EngineCapabilities o) const
    {
        return EngineCapabilities(rawValue & o.rawValue);
    }
    constexpr EngineCapabilities symmetricDifference(EngineCapabilities o) const
    {
        // Keeps the bits set in exactly one of the two: 0b0110 with 0b0011 gives 0b0101.
        return EngineCapabilities(rawValue ^ o.rawValue);
    }
    constexpr EngineCapabilities subtracting(EngineCapabilities o) const
    {
        // Clears o's bits and keeps the rest: 0b111 minus 0b010 gives 0b101.
        return EngineCapabilities(rawValue & ~o.rawValue);
    }
    constexpr void insert(EngineCapabilities m) { rawValue |= m.rawValue; }
    constexpr void remove(EngineCapabilities m) { rawValue &= ~m.rawValue; }
    // True when no bit lies outside o: 0b010 is a subset of 0b110, and the empty set is a subset
    // of every set.
    constexpr bool isSubset(EngineCapabilities o) const { return (rawValue & ~o.rawValue) == 0; }
    constexpr bool isSuperset(EngineCapabilities o) const { return o.isSubset(*this); }
    constexpr bool isDisjoint(EngineCapabilities o) const { return (rawValue & o.rawValue) == 0; }

    friend constexpr bool operator==(EngineCapabilities, EngineCapabilities) = default;
};

// The six values are 1, 2, 4, 8, 16 and 32, one bit each, so no two traits overlap and any
// combination fits in the low six bits.
inline constexpr EngineCapabilities EngineCapabilities::hallucinatesOnSilence{std::int64_t{1}};
inline constexpr EngineCapabilities EngineCapabilities::needsCompile{std::int64_t{2}};
inline constexpr EngineCapabilities EngineCapabilities::acceptsVocabulary{std::int64_t{4}};
inline constexpr EngineCapabilities EngineCapabilities::supportsStreaming{std::int64_t{8}};
inline constexpr EngineCapabilities EngineCapabilities::worksOffline{std::int64_t{16}};
inline constexpr EngineCapabilities EngineCapabilities::decodesWhileRecording{std::int64_t{32}};

} // namespace orvane
