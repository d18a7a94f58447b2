#pragma once

// Version strings of the release notes ("1", "1.4", "10.0.3").

#include <string_view>

namespace orvane::Version {

// The order of two versions: ascending when the first is the older one.
enum class ComparisonResult { ascending, same, descending };

// Numeric comparison part by part. Parts are split at "." (empty parts
// dropped), read as signed 64-bit decimal numbers (a part that does not read
// as one counts as 0), and a missing part counts as 0: "1.2" equals "1.2.0",
// "1.10" is newer than "1.9", "2.0-beta" equals "2.0", "" equals "0".
ComparisonResult compare(std::string_view a, std::string_view b);

// True when every "."-separated part is non-empty and made only of numeric
// characters: "1", "1.2", "10.0.3" are versions; "", "1.", ".1", "1..2",
// "1.2-beta", "1a" are not.
bool isVersion(std::string_view s);

} // namespace orvane::Version
