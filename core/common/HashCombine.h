#pragma once

// Combining the hashes of a record's fields, for std::hash specialisations of
// value types.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace orvane {

template <typename T>
void hashCombine(std::size_t& seed, const T& value);
template <typename T>
void hashCombine(std::size_t& seed, const std::optional<T>& value);
template <typename T>
void hashCombine(std::size_t& seed, const std::vector<T>& values);

template <typename T>
void hashCombine(std::size_t& seed, const T& value)
{
    seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

// An absent value hashes apart from every present one.
template <typename T>
void hashCombine(std::size_t& seed, const std::optional<T>& value)
{
    hashCombine(seed, value.has_value());
    if (value)
        hashCombine(seed, *value);
}

template <typename T>
void hashCombine(std::size_t& seed, const std::vector<T>& values)
{
    hashCombine(seed, values.size());
    for (const auto& v : values)
        hashCombine(seed, v);
}

} // namespace orvane
