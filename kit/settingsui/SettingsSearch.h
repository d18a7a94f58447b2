#pragma once

// The settings search over an application's sections: searchable items, the
// sections the sidebar keeps while a search runs, and the groups of the
// results page. Generic over the section type, which gives each section's
// title through `titleOf`.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "kit/settingsui/SearchText.h"

namespace orvane::kit {

template <typename Section>
struct SettingsSearchItem {
    Section section;
    QString title;
    std::optional<QString> subtitle;
    QStringList keywords;

    // Found when the title, the subtitle (none counts as empty) or a keyword
    // contains the query; the caller trims the query.
    bool matches(const QString& query) const
    {
        if (SearchText::contains(title, query) || SearchText::contains(subtitle.value_or(QString()), query))
            return true;
        for (const QString& keyword : keywords)
            if (SearchText::contains(keyword, query))
                return true;
        return false;
    }

    friend bool operator==(const SettingsSearchItem&, const SettingsSearchItem&) = default;
};

template <typename Section>
using SectionTitle = std::function<QString(const Section&)>;

// The items that match the query, in the table's order.
template <typename Section>
std::vector<SettingsSearchItem<Section>> foundItems(
    const std::vector<SettingsSearchItem<Section>>& items, const QString& query)
{
    std::vector<SettingsSearchItem<Section>> found;
    for (const auto& item : items)
        if (item.matches(query))
            found.push_back(item);
    return found;
}

// The sections of a block the sidebar shows: all of them without a query;
// with one, those whose title contains it or that own a found item.
template <typename Section>
std::vector<Section> visibleSections(const std::vector<Section>& block, const QString& query,
    const std::vector<SettingsSearchItem<Section>>& found, const SectionTitle<Section>& titleOf)
{
    if (query.isEmpty())
        return block;
    std::vector<Section> visible;
    for (const Section& section : block) {
        bool owns = SearchText::contains(titleOf(section), query);
        for (const auto& item : found)
            owns = owns || item.section == section;
        if (owns)
            visible.push_back(section);
    }
    return visible;
}

template <typename Section>
struct SearchGroup {
    Section section;
    std::vector<SettingsSearchItem<Section>> items; // may be empty: the section's title matched
    friend bool operator==(const SearchGroup&, const SearchGroup&) = default;
};

// One group per section, in sidebar order, that owns found items or whose
// title contains the query; items of sections in no block are left out. No
// group at all means no results.
template <typename Section>
std::vector<SearchGroup<Section>> searchGroups(const std::vector<std::vector<Section>>& blocks, const QString& query,
    const std::vector<SettingsSearchItem<Section>>& found, const SectionTitle<Section>& titleOf)
{
    std::vector<SearchGroup<Section>> groups;
    for (const auto& block : blocks)
        for (const Section& section : block) {
            SearchGroup<Section> group{section, {}};
            for (const auto& item : found)
                if (item.section == section)
                    group.items.push_back(item);
            if (!group.items.empty() || SearchText::contains(titleOf(section), query))
                groups.push_back(std::move(group));
        }
    return groups;
}

} // namespace orvane::kit
