/*
 * Checks a parsed changelog and compares it with its translation, returning one Russian message
 * per problem and an empty vector when there is none. Released versions are checked for order,
 * dates, items, allowed section titles and repeats, using the title list chosen by isEnglish. The
 * translation comparison looks only at version-and-date keys and at the count of unreleased items.
 */
#include "core/changelog/ChangelogCheck.h"

#include "core/changelog/Version.h"

#include <algorithm>
#include <set>

namespace orvane::ChangelogCheck {

namespace {

// Lists the allowed titles for a message as "a, b, c, d".
std::string joined(const std::array<std::string_view, 4>& titles)
{
    std::string out;
    for (auto title : titles) {
        if (!out.empty())
            out += ", ";
        out += title;
    }
    return out;
}

std::vector<std::string> keys(const Changelog& changelog)
{
    std::vector<std::string> out;
    // A key pairs version and date, so a release whose date differs between the files shows up as
    // both missing and extra; "без даты" stands for a missing date.
    for (const auto& r : changelog.released())
        out.push_back(r.version.value_or("?") + " (" + r.date.value_or("без даты") + ")");
    return out;
}

std::size_t unreleasedItems(const Changelog& changelog)
{
    std::size_t count = 0;
    // Counts items over every unreleased block, not just the first.
    for (const auto& r : changelog.releases) {
        if (r.isReleased())
            continue;
        for (const auto& s : r.sections)
            count += s.items.size();
    }
    return count;
}

} // namespace

std::vector<std::string> problems(const Changelog& changelog)
{
    const auto& allowed = changelog.isEnglish ? englishSectionTitles : sectionTitles;
    const auto released = changelog.released();
    std::vector<std::string> out;

    if (released.empty())
        out.emplace_back("нет ни одной выпущенной версии");

    for (std::size_t i = 1; i < released.size(); ++i) {
        const auto& above = *released[i - 1].version;
        const auto& below = *released[i].version;
        // Equal versions such as "1.2" above "1.2.0" are reported too, since only a strictly
        // descending pair passes.
        if (Version::compare(above, below) != Version::ComparisonResult::descending)
            out.push_back("версии не по убыванию: " + above + " стоит выше " + below);
    }

    for (const auto& r : released) {
        const auto& v = *r.version;
        if (!r.date)
            out.push_back("у версии " + v + " нет даты (ГГГГ-ММ-ДД)");
        // A release with no sections gets no title check; after parsing, no sections means no
        // items.
        if (r.sections.empty()) {
            out.push_back("у версии " + v + " нет ни одного пункта");
            continue;
        }
        for (const auto& s : r.sections) {
            if (std::find(allowed.begin(), allowed.end(), s.title) == allowed.end())
                out.push_back("у версии " + v + " раздел «" + s.title + "» — допустимы: " + joined(allowed));
        }
    }

    std::set<std::string> seen;
    for (const auto& r : released) {
        // Duplicates are compared as exact strings and reported once, however many there are.
        if (!seen.insert(*r.version).second) {
            out.emplace_back("одна и та же версия записана дважды");
            break;
        }
    }
    return out;
}

std::vector<std::string> translationProblems(const Changelog& original, const Changelog& translation)
{
    const auto originalKeys = keys(original);
    const auto translationKeys = keys(translation);
    const std::set<std::string> inOriginal(originalKeys.begin(), originalKeys.end());
    const std::set<std::string> inTranslation(translationKeys.begin(), translationKeys.end());
    std::vector<std::string> out;
    // Each entry of the vector is checked, so a key listed twice and absent from the other file is
    // reported twice.
    for (const auto& key : originalKeys) {
        if (!inTranslation.contains(key))
            out.push_back("в английском журнале нет версии " + key);
    }
    for (const auto& key : translationKeys) {
        if (!inOriginal.contains(key))
            out.push_back("в английском журнале лишняя версия " + key);
    }
    const auto u = unreleasedItems(original);
    const auto v = unreleasedItems(translation);
    if (u != v) {
        out.push_back("в «Не выпущено» пунктов: " + std::to_string(u)
            + ", в английском «Unreleased»: " + std::to_string(v) + " — перевод отстал");
    }
    return out;
}

} // namespace orvane::ChangelogCheck
