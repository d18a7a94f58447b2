#pragma once

// One name per case of an enumeration, kept in one table per enumeration: the
// names under which cases are stored, logged and looked up. An enumeration
// takes part by specialising CaseNames with a table that lists every case once,
// in declaration order:
//
//     template <>
//     struct CaseNames<Colour> {
//         static constexpr std::array<std::pair<Colour, std::string_view>, 2> table{{
//             {Colour::red, "red"},
//             {Colour::green, "green"},
//         }};
//     };

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace orvane {

template <typename E>
struct CaseNames;

// All cases in declaration order.
template <typename E>
constexpr auto allCases()
{
    std::array<E, CaseNames<E>::table.size()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = CaseNames<E>::table[i].first;
    return cases;
}

// The name of a case; empty for a value outside the table.
template <typename E>
constexpr std::string_view caseName(E value)
{
    for (const auto& [c, name] : CaseNames<E>::table)
        if (c == value)
            return name;
    return {};
}

// The case whose name equals `text` exactly.
template <typename E>
constexpr std::optional<E> caseNamed(std::string_view text)
{
    for (const auto& [c, name] : CaseNames<E>::table)
        if (name == text)
            return c;
    return std::nullopt;
}

} // namespace orvane
