#pragma once

// The release notes shipped with the application, read from a small Markdown
// file ("CHANGELOG.md", Russian, and its English translation
// "CHANGELOG.en.md"). The file lists the newest release first:
//
//   ## [Не выпущено]
//   - an unreleased change
//   ## [1.2.0] - 2025-03-01
//   ### Добавлено
//   - an item, which may go on
//     on a line indented by two spaces
//
// Every line is trimmed of spaces and tabs and then is a release header
// ("## "), a section header ("### "), a list item ("- " or "* "), a
// continuation (the untrimmed line begins with two spaces), or ignored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class Bundle;

struct Changelog {
    struct Section {
        std::string title;              // as written, trimmed
        std::vector<std::string> items; // continuation lines joined by single spaces; inline Markdown verbatim

        friend bool operator==(const Section&, const Section&) = default;
    };

    struct Release {
        std::optional<std::string> version; // absent for the block of unreleased changes
        std::optional<std::string> date;    // YYYY-MM-DD as written, absent when the header has none
        std::vector<Section> sections;      // in order of first appearance; none empty, titles unique

        // The version, or "unreleased" when there is none.
        std::string id() const { return version.value_or("unreleased"); }
        bool isReleased() const { return version.has_value(); }

        friend bool operator==(const Release&, const Release&) = default;
    };

    std::vector<Release> releases; // in file order
    bool isEnglish = false;        // read from the English file

    friend bool operator==(const Changelog&, const Changelog&) = default;

    // Parses a whole file. `english` picks the default section title
    // ("Changes" instead of "Изменения") and is kept as isEnglish. Never fails:
    // lines that fit no rule are ignored, ill-formed UTF-8 reads as U+FFFD.
    static Changelog parse(std::string_view text, bool english);

    // The bundle's changelog: "CHANGELOG.en.md" when the first preferred
    // localization begins with "en" and the bundle has that file, else
    // "CHANGELOG.md". Absent when there is no such file or it is not UTF-8.
    static std::optional<Changelog> bundled(const Bundle& bundle);

    // True when the path ends with ".en.md".
    static bool isEnglishFile(std::string_view path);

    // One release header's content (the line after "## "): its version is the
    // first space-separated word once "[" and "]" are removed, when that word
    // is a version; its date is the first YYYY-MM-DD anywhere in it. No sections.
    static Release parseReleaseHeader(std::string_view header);

    // The releases that have a version, in file order.
    std::vector<Release> released() const;

    // The first release whose version is exactly `version` (no numeric comparison).
    std::optional<Release> release(std::string_view version) const;

    // The released releases newer than `after` and not newer than `upTo`
    // (Version::compare), in file order.
    std::vector<Release> releasesAfter(std::string_view after, std::string_view upTo) const;
};

} // namespace orvane
