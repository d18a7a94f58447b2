#pragma once

// Release notes as one HTML document or as plain text.

#include "core/changelog/Changelog.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvane::ReleaseNotes {

// The fixed start of every HTML rendering: doctype, charset and style sheet.
inline constexpr std::string_view htmlHead
    = "<!doctype html><meta charset=\"utf-8\"><style>body{font:13px -apple-system,sans-serif;margin:12px;"
      "color:#222}@media(prefers-color-scheme:dark){body{color:#ddd;background:transparent}}h2{font-size:15px;"
      "margin:14px 0 4px}h3{font-size:13px;margin:10px 0 2px;color:#888}ul{margin:2px 0 0 18px;padding:0}"
      "li{margin:2px 0}</style>";

// The head, then per release "<h2>Версия 1.2 · 2025-03-01</h2>" ("Version" in
// English, "—" for an unreleased block) and per section "<h3>title</h3><ul>"
// with one "<li>" per item and "</ul>". Texts are escaped (&, <, >; quotes are
// not), and in items **text** becomes bold and `text` code. No line breaks.
std::string html(const std::vector<Changelog::Release>& releases, bool english);

// Per release a header line ("Версия 1.2 · 2025-03-01"), then per section
// "title:" and one "• item" line per item; releases are separated by one blank
// line. Nothing is escaped.
std::string text(const std::vector<Changelog::Release>& releases, bool english);

// The HTML escaping: "&" → "&amp;", "<" → "&lt;", ">" → "&gt;", in that
// order; ill-formed UTF-8 becomes U+FFFD.
std::string escaped(std::string_view text);

// The inline mark-up of an escaped item: every **x** becomes <b>x</b>, then
// every `x` becomes <code>x</code> (shortest pairs, at least one character,
// never across a line break); unpaired marks stay as they are.
std::string inlineMarkup(std::string_view escapedItem);

} // namespace orvane::ReleaseNotes
