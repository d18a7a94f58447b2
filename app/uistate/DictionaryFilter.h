#pragma once

// Which entries the dictionary page lists: all, those without a group, or
// the entries of one group.

#include <cstddef>
#include <functional>
#include <optional>

#include "core/common/Uuid.h"

namespace orvane::ui {

class DictionaryFilter {
public:
    enum class Kind { all, ungrouped, group };

    static DictionaryFilter all() { return DictionaryFilter(Kind::all, std::nullopt); }
    static DictionaryFilter ungrouped() { return DictionaryFilter(Kind::ungrouped, std::nullopt); }
    static DictionaryFilter group(const Uuid& id) { return DictionaryFilter(Kind::group, id); }

    Kind kind() const { return kind_; }
    // The group's id for `group`; nothing otherwise.
    const std::optional<Uuid>& groupID() const { return groupID_; }

    friend bool operator==(const DictionaryFilter&, const DictionaryFilter&) = default;

private:
    DictionaryFilter(Kind kind, std::optional<Uuid> id)
        : kind_(kind)
        , groupID_(id)
    {
    }
    Kind kind_;
    std::optional<Uuid> groupID_;
};

} // namespace orvane::ui

template <>
struct std::hash<orvane::ui::DictionaryFilter> {
    // The case number (all 0, ungrouped 1, group 2), then the group's id.
    std::size_t operator()(const orvane::ui::DictionaryFilter& filter) const noexcept;
};
