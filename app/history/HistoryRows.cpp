#include "app/history/HistoryRows.h"

#include <algorithm>

#include "core/common/TextServices.h"

namespace orvane::history {

namespace {

constexpr char separator = '\0';

std::string_view trimmedSpacesAndTabs(std::string_view text)
{
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

} // namespace

void HistoryRows::setRecords(std::span<const HistoryRecord> records)
{
    records_ = records;
    keys_.clear();
    keys_.shrink_to_fit();
    keyEnds_.clear();
    keyEnds_.shrink_to_fit();
    keysBuilt_ = false;
}

void HistoryRows::prepareSearch() const
{
    if (keysBuilt_)
        return;
    keyEnds_.reserve(records_.size());
    for (const HistoryRecord& record : records_) {
        keys_ += TextServices::caseFolded(record.finalText);
        keys_ += separator;
        keys_ += TextServices::caseFolded(record.rawText);
        keys_ += separator;
        keyEnds_.push_back(keys_.size());
    }
    keysBuilt_ = true;
}

std::vector<std::uint32_t> HistoryRows::filtered(std::string_view query, const std::optional<std::string>& mode) const
{
    const std::string_view trimmed = trimmedSpacesAndTabs(query);
    std::vector<std::uint32_t> out;
    auto modeMatches = [&](std::size_t i) { return !mode || records_[i].modeName == *mode; };
    if (trimmed.empty()) {
        out.reserve(records_.size());
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (modeMatches(i))
                out.push_back(static_cast<std::uint32_t>(i));
        return out;
    }
    prepareSearch();
    const std::string needle = TextServices::caseFolded(trimmed);
    const std::string_view keys = keys_;
    std::size_t from = 0;
    while (true) {
        const std::size_t hit = keys.find(needle, from);
        if (hit == std::string_view::npos)
            break;
        const auto end = std::upper_bound(keyEnds_.begin(), keyEnds_.end(), hit);
        const auto index = static_cast<std::size_t>(end - keyEnds_.begin());
        if (index >= records_.size())
            break;
        if (modeMatches(index))
            out.push_back(static_cast<std::uint32_t>(index));
        from = *end;
    }
    return out;
}

void HistoryRows::build(std::span<const std::uint32_t> matching, const DateTexts& dates, Date now)
{
    rows_.clear();
    titles_.clear();
    rows_.reserve(matching.size() + 16);
    bool open = false;
    Date dayBegin = 0;
    Date dayEnd = 0;
    for (const std::uint32_t index : matching) {
        const Date date = records_[index].date;
        if (!open || date < dayBegin || !(date < dayEnd)) {
            dayBegin = dates.dayStart(date);
            dayEnd = dates.nextDayStart(date);
            rows_.push_back({-1, static_cast<std::uint32_t>(titles_.size())});
            titles_.push_back(dates.dayTitle(dayBegin, now));
            open = true;
        }
        rows_.push_back({static_cast<std::int32_t>(index), 0});
    }
}

std::optional<std::size_t> HistoryRows::rowOf(const Uuid& id) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].record >= 0 && records_[static_cast<std::size_t>(rows_[i].record)].id == id)
            return i;
    return std::nullopt;
}

} // namespace orvane::history
