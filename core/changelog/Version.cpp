/*
 * Reads dotted version strings. compare() turns each string into a list of numbers and compares
 * them position by position, padding the shorter list with zeros. isVersion() is the stricter test
 * that tells a version from other words in a release header.
 */
#include "core/changelog/Version.h"

#include "core/changelog/Utf8Scan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace orvane::Version {

namespace {

// A part read as a signed 64-bit decimal number: an optional sign, then ASCII
// digits only, within range; anything else reads as 0.
int64_t number(std::string_view part)
{
    std::string_view digits = part;
    bool negative = false;
    // from_chars accepts '-' but not '+', so the sign is removed here and only '-' is put back.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
    }
    // Read with the sign attached so that the most negative value fits.
    std::string text = negative ? "-" : "";
    text.append(digits);
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Values outside int64_t, such as "99999999999999999999", read as 0.
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

std::vector<int64_t> numbers(std::string_view version)
{
    std::vector<int64_t> out;
    std::size_t start = 0;
    // start may reach the size, so a trailing empty part is seen and skipped: "1..2" gives [1, 2]
    // and "" gives no numbers.
    while (start <= version.size()) {
        std::size_t dot = version.find('.', start);
        if (dot == std::string_view::npos)
            dot = version.size();
        if (dot > start)
            out.push_back(number(version.substr(start, dot - start)));
        start = dot + 1;
    }
    return out;
}

} // namespace

ComparisonResult compare(std::string_view a, std::string_view b)
{
    const auto left = numbers(a);
    const auto right = numbers(b);
    // Missing positions count as 0: "1.2" against "1.2.1" compares 0 with 1 in the third place and
    // returns ascending.
    const std::size_t count = std::max(left.size(), right.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int64_t x = i < left.size() ? left[i] : 0;
        const int64_t y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x < y ? ComparisonResult::ascending : ComparisonResult::descending;
    }
    return ComparisonResult::same;
}

bool isVersion(std::string_view s)
{
    const std::string text = Utf8Scan::sanitized(s);
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        if (dot == std::string::npos)
            dot = text.size();
        // An empty part, from a leading, trailing or doubled dot or from empty text, ends the test
        // with false.
        if (dot == start)
            return false;
        const std::string_view part = std::string_view(text).substr(start, dot - start);
        std::size_t at = 0;
        while (at < part.size()) {
            // Each part is walked by code point, so any character ICU gives a numeric value
            // passes, not only ASCII digits.
            if (!Utf8Scan::isNumeric(Utf8Scan::next(part, at)))
                return false;
        }
        if (dot == text.size())
            return true;
        start = dot + 1;
    }
}

} // namespace orvane::Version
