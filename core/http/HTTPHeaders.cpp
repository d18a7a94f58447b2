/*
 * Orders header names byte by byte after folding ASCII A to Z into lowercase, so "Content-Type"
 * and "content-type" are the same map key.
 */
#include "core/http/HTTPHeaders.h"

#include <algorithm>

namespace orvane {

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return asciiLower(x) < asciiLower(y); });
}

} // namespace orvane
