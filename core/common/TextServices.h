#pragma once

// Unicode text services on UTF-8 strings, built on ICU. Everything here is
// locale-independent unless a name says otherwise; invalid UTF-8 is treated
// as U+FFFD replacement characters and never crashes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::TextServices {

// Removes leading and trailing Unicode white space and line breaks.
std::string trimmed(std::string_view text);
// Removes leading and trailing white space other than line breaks.
std::string trimmedSpaces(std::string_view text);
// The same, as the part of `text` that remains.
std::string_view spacesTrimmedView(std::string_view text);

// Locale-independent lower and upper casing (root locale).
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// Unicode default case folding.
std::string caseFolded(std::string_view text);
// Case folded with diacritics removed: the key for case- and diacritic-insensitive comparison.
std::string searchKey(std::string_view text);

// Case- and diacritic-insensitive comparisons ("Ёж" matches "еж").
bool equalsInsensitive(std::string_view a, std::string_view b);
bool containsInsensitive(std::string_view haystack, std::string_view needle);
// Case-insensitive only (diacritics count).
bool equalsCaseInsensitive(std::string_view a, std::string_view b);
// The first occurrence of `needle` in `haystack`, ignoring case and diacritics,
// as byte offsets {begin, end} into `haystack`; combining marks that directly
// follow it belong to it. Absent when there is none or the needle is empty.
std::optional<std::pair<std::size_t, std::size_t>> findInsensitive(std::string_view haystack, std::string_view needle);
// Every occurrence as findInsensitive finds them, each starting after the end
// of the one before, in one pass over the haystack.
std::vector<std::pair<std::size_t, std::size_t>> findAllInsensitive(std::string_view haystack, std::string_view needle);
// How many bytes of haystack these two searches have gone through on this
// thread so far: the work they did, which tells one pass over a text from
// a pass per occurrence whatever the machine's speed.
std::size_t searchedBytes();

// Number of user-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);
// Number of words: the non-empty runs between white-space characters (line
// breaks included).
std::size_t wordCount(std::string_view text);
// The first `count` user-perceived characters (the whole text when it is shorter).
std::string graphemePrefix(std::string_view text, std::size_t count);

// UTF-16 views of a UTF-8 string, for offsets that are counted in UTF-16 units.
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);
std::size_t utf16Length(std::string_view text);

bool isValidUtf8(std::string_view text);
// The text with every ill-formed sequence (a cut or stray byte, an overlong
// form, a surrogate, a code point above U+10FFFF) replaced by U+FFFD: valid
// UTF-8 for any bytes.
std::string repairedUtf8(std::string_view text);

// `count` in digits, a space and the Russian form of the word that number
// takes: `one` for 1, 21, 101…; `few` for 2–4, 22–24…; `many` for 0, 5–20,
// 25–30, 111–114… ("1 символ", "3 символа", "12 символов").
std::string counted(std::int64_t count, std::string_view one, std::string_view few, std::string_view many);

} // namespace orvane::TextServices
