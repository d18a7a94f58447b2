/*
 * Renders releases as one HTML string or as plain text. For HTML, every text first goes through
 * escaped(), and items then go through inlineMarkup(), which runs wrapPairs() for "**" and then
 * for "`". Because escaping comes first, the inserted tags are the only raw '<' and '>' in item
 * output. header() is shared by both renderings and differs only in whether it escapes.
 */
#include "core/changelog/ReleaseNotes.h"

#include "core/changelog/Utf8Scan.h"

#include <algorithm>

namespace orvane::ReleaseNotes {

namespace {

// Whether a line terminator (LF, VT, FF, CR, NEL, LS, PS) occurs in the range.
bool hasLineTerminator(std::string_view text)
{
    // These are the same byte tests as the parser's line splitting, with explicit bounds checks
    // instead of a zero-padding reader.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x0A && c <= 0x0D)
            return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            return true;
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
            && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            return true;
    }
    return false;
}

// Replaces every shortest `mark`x`mark` (x at least one character, no line
// terminator in x) from left to right, as a non-greedy regular expression would.
std::string wrapPairs(std::string_view text, std::string_view mark, std::string_view open, std::string_view close)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = text.find(mark, i);
        if (start == std::string_view::npos)
            break;
        const std::size_t inner = start + mark.size();
        // Searching from inner + 1 makes the content at least one byte long, so "****" holds no
        // pair and stays as it is.
        const std::size_t end = text.find(mark, inner + 1);
        if (end == std::string_view::npos)
            break; // no later start can find a closing mark either
        const std::string_view content = text.substr(inner, end - inner);
        // A pair that spans a line break is skipped by one byte, not by the whole mark, so the
        // next search can start at the mark's second character, as a regular expression retrying
        // from the next position would.
        if (hasLineTerminator(content)) {
            out.append(text.substr(i, start + 1 - i));
            i = start + 1;
            continue;
        }
        out.append(text.substr(i, start - i));
        out.append(open);
        out.append(content);
        out.append(close);
        // For example, "**a** b" becomes "<b>a</b> b", and resumes right after the closing mark.
        i = end + mark.size();
    }
    // Whatever follows the last pair, including an unpaired mark, is copied unchanged.
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

std::string header(const Changelog::Release& release, bool english, bool escape)
{
    std::string out = english ? "Version " : "Версия ";
    // An unreleased block is headed by "—", as in "Версия —".
    const std::string version = release.version.value_or("—");
    out += escape ? escaped(version) : version;
    if (release.date) {
        out += " · ";
        out += escape ? escaped(*release.date) : *release.date;
    }
    return out;
}

} // namespace

std::string escaped(std::string_view input)
{
    const std::string text = Utf8Scan::sanitized(input);
    std::string out;
    out.reserve(text.size());
    // Bytes of multi-byte characters are all ≥ 0x80, so only ASCII '&', '<' and '>' are replaced
    // and the sanitized UTF-8 passes through intact.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string inlineMarkup(std::string_view escapedItem)
{
    // Bold runs first, so backticks inside bold text still become code, and code content keeps any
    // ** already turned into tags.
    return wrapPairs(wrapPairs(escapedItem, "**", "<b>", "</b>"), "`", "<code>", "</code>");
}

std::string html(const std::vector<Changelog::Release>& releases, bool english)
{
    std::string out(htmlHead);
    for (const auto& release : releases) {
        out += "<h2>" + header(release, english, true) + "</h2>";
        for (const auto& section : release.sections) {
            out += "<h3>" + escaped(section.title) + "</h3><ul>";
            for (const auto& item : section.items)
                out += "<li>" + inlineMarkup(escaped(item)) + "</li>";
            out += "</ul>";
        }
    }
    return out;
}

std::string text(const std::vector<Changelog::Release>& releases, bool english)
{
    std::string out;
    for (const auto& release : releases) {
        // The header is never empty, so this check puts the blank line only between releases.
        if (!out.empty())
            out += "\n\n";
        out += header(release, english, false);
        for (const auto& section : release.sections) {
            out += "\n" + section.title + ":";
            for (const auto& item : section.items)
                out += "\n• " + item;
        }
    }
    return out;
}

} // namespace orvane::ReleaseNotes
