/*
 * Turns changelog Markdown into releases. parse() sanitizes the text, cuts it into lines at every
 * line break, labels each line with classify() and feeds it to a Builder. The Builder holds the
 * release and the section being filled and closes them when a new header arrives. It merges
 * sections by title within a release, so each Release ends up with non-empty, uniquely titled
 * sections. bundled() picks the bundle's file and passes on whether it was the English one; the
 * other members only query the parsed releases.
 */
#include "core/changelog/Changelog.h"

#include "core/changelog/Bundle.h"
#include "core/changelog/Utf8Scan.h"
#include "core/changelog/Version.h"
#include "core/common/TextServices.h"

#include <algorithm>

namespace orvane {

namespace {

// What classify() makes of one line; ignored is also the default of Line.
enum class LineKind { releaseHeader, sectionHeader, item, continuation, ignored };

struct Line {
    LineKind kind = LineKind::ignored;
    std::string_view content;
};

// The order of the tests matters: "### x" never matches "## " because its third byte is '#', and
// an indented "  - x" is trimmed first, so it counts as an item rather than a continuation.
Line classify(std::string_view raw)
{
    const std::string_view line = Utf8Scan::trimmedSpaces(raw);
    if (Utf8Scan::hasPrefix(line, "## "))
        return {LineKind::releaseHeader, line.substr(3)};
    if (Utf8Scan::hasPrefix(line, "### "))
        return {LineKind::sectionHeader, Utf8Scan::trimmedSpaces(line.substr(4))};
    if (Utf8Scan::hasPrefix(line, "- ") || Utf8Scan::hasPrefix(line, "* "))
        return {LineKind::item, Utf8Scan::trimmedSpaces(line.substr(2))};
    if (line.empty())
        return {};
    // Only the untrimmed line is tested here, so a continuation needs two literal spaces; a line
    // indented by a tab is ignored.
    if (Utf8Scan::hasPrefix(raw, "  "))
        return {LineKind::continuation, line};
    return {};
}

// The length of the line break at `at` (0 when there is none): LF, VT, FF, CR,
// and in UTF-8 NEL (C2 85), LINE SEPARATOR (E2 80 A8), PARAGRAPH SEPARATOR (E2 80 A9).
std::size_t lineBreakLength(std::string_view text, std::size_t at)
{
    // byte() reads 0 past the end, so looking ahead for two- and three-byte breaks never indexes
    // out of range. Scanning single bytes is enough on sanitized UTF-8, because 0x0A–0x0D never
    // occur inside a multi-byte sequence and 0xC2 and 0xE2 are always lead bytes.
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned first = byte(at);
    if (first >= 0x0A && first <= 0x0D)
        return 1;
    if (first == 0xC2 && byte(at + 1) == 0x85)
        return 2;
    if (first == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9))
        return 3;
    return 0;
}

// The parser's open release and open section.
class Builder {
public:
    explicit Builder(bool english)
        : defaultTitle_(english ? "Changes" : "Изменения")
    {
    }

    void add(const Line& line)
    {
        switch (line.kind) {
        case LineKind::releaseHeader:
            // The open section is closed first so that it lands in the release it was written
            // under, not in the new one.
            closeSection();
            closeRelease();
            release_ = Changelog::parseReleaseHeader(line.content);
            break;
        case LineKind::sectionHeader:
            closeSection();
            // A section header before any release is still opened; closeSection() drops it because
            // there is no release to take it.
            section_ = Changelog::Section{std::string(line.content), {}};
            break;
        case LineKind::item:
            // Items before the first release header are dropped, and so are their continuations,
            // since no section receives items.
            if (!release_)
                break;
            if (!section_)
                section_ = Changelog::Section{defaultTitle_, {}};
            section_->items.emplace_back(line.content);
            break;
        case LineKind::continuation:
            // A continuation right after a section header, before any item, has nothing to join
            // and is dropped.
            if (section_ && !section_->items.empty()) {
                section_->items.back() += ' ';
                section_->items.back() += line.content;
            }
            break;
        case LineKind::ignored: break;
        }
    }

    std::vector<Changelog::Release> finish()
    {
        closeSection();
        closeRelease();
        // Moves the releases out, so the Builder is good for one parse only.
        return std::move(releases_);
    }

private:
    // Keeps the invariants of Release::sections: an empty section is discarded, and one whose
    // title already exists has its items appended to the earlier section. For example, "### Added
    // / - a", "### Fixed / - b", "### Added / - c" gives Added [a, c] and Fixed [b].
    void closeSection()
    {
        if (!section_)
            return;
        auto section = std::move(*section_);
        section_.reset();
        if (section.items.empty() || !release_)
            return;
        auto& sections = release_->sections;
        auto same
            = std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return s.title == section.title; });
        if (same == sections.end()) {
            sections.push_back(std::move(section));
            return;
        }
        std::move(section.items.begin(), section.items.end(), std::back_inserter(same->items));
    }

    void closeRelease()
    {
        if (release_)
            releases_.push_back(std::move(*release_));
        release_.reset();
    }

    std::string defaultTitle_;
    std::vector<Changelog::Release> releases_;
    std::optional<Changelog::Release> release_;
    std::optional<Changelog::Section> section_;
};

// The first YYYY-MM-DD in the text, with digits of any script.
std::optional<std::string> firstDate(std::string_view text)
{
    // Each 'd' stands for one decimal-digit code point and '-' for itself, so the match is counted
    // in code points, not bytes.
    static constexpr std::string_view shape = "dddd-dd-dd";
    // Tries every code-point start in turn, and nothing is required before or after the match:
    // "12025-03-011" yields "2025-03-01".
    for (std::size_t start = 0; start < text.size();) {
        std::size_t at = start;
        bool matches = true;
        for (char expected : shape) {
            if (at >= text.size()) {
                matches = false;
                break;
            }
            const char32_t c = Utf8Scan::next(text, at);
            if (expected == 'd' ? !Utf8Scan::isDecimalDigit(c) : c != U'-') {
                matches = false;
                break;
            }
        }
        if (matches)
            return std::string(text.substr(start, at - start));
        Utf8Scan::next(text, start);
    }
    return std::nullopt;
}

} // namespace

Changelog Changelog::parse(std::string_view input, bool english)
{
    // Sanitizing first means the byte-level break scan and the Utf8Scan helpers, which assume
    // valid UTF-8, never see ill-formed sequences.
    const std::string text = Utf8Scan::sanitized(input);
    const std::string_view view = text;
    Builder builder(english);
    std::size_t lineStart = 0;
    // at runs one past the end, where a pseudo-break of length 1 flushes the last line even
    // without a trailing break. A CR LF pair yields an extra empty line, which classify() ignores,
    // and empty input yields no releases.
    for (std::size_t at = 0; at <= view.size();) {
        const std::size_t breakLength = at < view.size() ? lineBreakLength(view, at) : 1;
        if (breakLength == 0) {
            ++at;
            continue;
        }
        builder.add(classify(view.substr(lineStart, at - lineStart)));
        at += breakLength;
        lineStart = at;
    }
    return Changelog{builder.finish(), english};
}

std::optional<Changelog> Changelog::bundled(const Bundle& bundle)
{
    static constexpr std::string_view english = "CHANGELOG.en.md";
    const auto localizations = bundle.preferredLocalizations();
    std::optional<std::string> text;
    std::string fileName;
    // Only the first preferred localization counts; when the English file is missing, the Russian
    // one is read instead.
    if (!localizations.empty() && localizations.front().starts_with("en")) {
        text = bundle.resource("CHANGELOG.en", "md");
        fileName = english;
    }
    if (!text) {
        text = bundle.resource("CHANGELOG", "md");
        fileName = "CHANGELOG.md";
    }
    // Invalid UTF-8 rejects the file outright, with no fallback to the other file, even though
    // parse() could read it with replacements.
    if (!text || !TextServices::isValidUtf8(*text))
        return std::nullopt;
    // isEnglish follows the file actually read, not the localization.
    return parse(*text, fileName == english);
}

bool Changelog::isEnglishFile(std::string_view path)
{
    return path.ends_with(".en.md");
}

Changelog::Release Changelog::parseReleaseHeader(std::string_view header)
{
    std::string stripped = Utf8Scan::sanitized(header);
    // Brackets are removed everywhere, so "[1.2.0] - 2025-03-01" becomes "1.2.0 - 2025-03-01",
    // with version "1.2.0" and date "2025-03-01". In "[Не выпущено]" the first word "Не" is not a
    // version, so that release stays unreleased.
    std::erase_if(stripped, [](char c) { return c == '[' || c == ']'; });
    Release release;
    const std::string_view text = stripped;
    // Words are split at ASCII spaces only; std::min turns a missing space (npos) into the end of
    // the text.
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin != std::string_view::npos) {
        const std::size_t end = std::min(text.find(' ', begin), text.size());
        const std::string_view word = text.substr(begin, end - begin);
        if (Version::isVersion(word))
            release.version = std::string(word);
    }
    release.date = firstDate(text);
    return release;
}

std::vector<Changelog::Release> Changelog::released() const
{
    std::vector<Release> out;
    std::copy_if(
        releases.begin(), releases.end(), std::back_inserter(out), [](const auto& r) { return r.isReleased(); });
    return out;
}

std::optional<Changelog::Release> Changelog::release(std::string_view version) const
{
    // Releases without a version never match, since an empty optional compares unequal to any
    // string.
    auto found = std::find_if(releases.begin(), releases.end(), [&](const auto& r) { return r.version == version; });
    if (found == releases.end())
        return std::nullopt;
    return *found;
}

std::vector<Changelog::Release> Changelog::releasesAfter(std::string_view after, std::string_view upTo) const
{
    using Version::ComparisonResult;
    std::vector<Release> out;
    for (const auto& r : releases) {
        if (!r.version)
            continue;
        // Keeps after < version ≤ upTo: with after "1.1" and upTo "1.3", releases 1.2 and 1.3 (or
        // 1.3.0) are kept, while 1.1 and 1.4 are not.
        if (Version::compare(*r.version, after) == ComparisonResult::descending
            && Version::compare(*r.version, upTo) != ComparisonResult::descending)
            out.push_back(r);
    }
    return out;
}

} // namespace orvane
