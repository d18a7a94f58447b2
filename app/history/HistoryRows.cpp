/*
 * Builds the history list's rows from a shared digest and reads full records lazily in fixed-size
 * pages. setDigest swaps the digest and drops both the id index and the cached pages. show then
 * keeps the digest indices that pass the search and the mode filter, records their ids, and lays
 * out rows with a day title before each new day. record fetches the page that holds a position and
 * evicts the least recently used page once pagesKept pages are held. Every rebuild of the rows
 * forgets the cached pages, because positions then point at other records.
 */
#include "app/history/HistoryRows.h"

#include <algorithm>

namespace orvane::history {

HistoryRows::HistoryRows(HistoryDigest::PageReader read)
    : read_(std::move(read))
    , digest_(std::make_shared<HistoryDigest>())
{
}

void HistoryRows::setDigest(std::shared_ptr<const HistoryDigest> digest)
{
    // A null digest becomes an empty one, so digest() can always dereference it.
    digest_ = digest ? std::move(digest) : std::make_shared<HistoryDigest>();
    // The id index refers to the old digest's indices; the next search rebuilds it.
    positions_.clear();
    forgetRecords();
}

void HistoryRows::show(const std::optional<std::vector<Uuid>>& matching, const std::optional<std::string>& mode,
    const DateTexts& dates, Date now)
{
    const auto& entries = digest_->entries();
    std::optional<std::uint32_t> modeIndex;
    if (mode) {
        modeIndex = digest_->modeIndex(*mode);
        if (!modeIndex)
            modeIndex = UINT32_MAX; // no record has it
    }
    auto modeMatches = [&](std::uint32_t index) { return !modeIndex || entries[index].mode == *modeIndex; };

    shown_.clear();
    if (!matching) {
        shown_.reserve(entries.size());
        for (std::uint32_t i = 0; i < entries.size(); ++i)
            if (modeMatches(i))
                shown_.push_back(i);
    } else {
        // The id-to-index map is built once per digest, at the first search, so unfiltered lists
        // never pay for it.
        if (positions_.empty()) {
            positions_.reserve(entries.size());
            for (std::uint32_t i = 0; i < entries.size(); ++i)
                positions_.emplace(entries[i].id, i);
        }
        shown_.reserve(matching->size());
        for (const Uuid& id : *matching)
            if (const auto found = positions_.find(id); found != positions_.end() && modeMatches(found->second))
                shown_.push_back(found->second);
        // The digest's order, whatever order the search gave.
        std::sort(shown_.begin(), shown_.end());
    }

    shownIDs_.clear();
    shownIDs_.reserve(shown_.size());
    for (const std::uint32_t index : shown_)
        shownIDs_.push_back(entries[index].id);

    rows_.clear();
    titles_.clear();
    rows_.reserve(shown_.size() + 16);
    bool open = false;
    Date dayBegin = 0;
    Date dayEnd = 0;
    for (std::size_t position = 0; position < shown_.size(); ++position) {
        const Date date = entries[shown_[position]].date;
        // Each date is compared with the half-open span of the last titled day. A record outside
        // that span, or the first record, starts a new title.
        if (!open || date < dayBegin || !(date < dayEnd)) {
            dayBegin = dates.dayStart(date);
            dayEnd = dates.nextDayStart(date);
            rows_.push_back({-1, static_cast<std::uint32_t>(titles_.size())});
            titles_.push_back(dates.dayTitle(dayBegin, now));
            open = true;
        }
        // A record row holds its position in shown_, not its digest index, so record() and idAt()
        // index the same list.
        rows_.push_back({static_cast<std::int32_t>(position), 0});
    }
    forgetRecords();
}

std::optional<std::size_t> HistoryRows::rowOf(const Uuid& id) const
{
    // A linear scan that skips title rows; its cost grows with the length of the list.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].record >= 0 && idAt(static_cast<std::size_t>(rows_[i].record)) == id)
            return i;
    return std::nullopt;
}

const HistoryRecord* HistoryRows::record(std::size_t position) const
{
    if (position >= shown_.size())
        return nullptr;
    const std::size_t pageIndex = position / pageSize;
    auto found = pages_.find(pageIndex);
    if (found == pages_.end()) {
        // Before another page is added, the page with the smallest use stamp is evicted.
        if (pages_.size() >= pagesKept) {
            auto oldest = std::min_element(
                pages_.begin(), pages_.end(), [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
            pages_.erase(oldest);
        }
        const std::size_t begin = pageIndex * pageSize;
        const std::size_t end = std::min(shown_.size(), begin + pageSize);
        std::vector<Uuid> ids;
        ids.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i)
            ids.push_back(idAt(i));
        Page page;
        page.records.resize(ids.size());
        // Without a reader every slot of the page stays nil, so record() returns nullptr for them.
        std::vector<HistoryRecord> read = read_ ? read_(ids) : std::vector<HistoryRecord>{};
        // The reader skips records that are gone: match the rest by id.
        std::size_t at = 0;
        for (HistoryRecord& record : read) {
            // The cursor only moves forward, so results must come in the order requested. A result
            // not found among the remaining ids ends the matching and leaves the later slots nil.
            while (at < ids.size() && ids[at] != record.id)
                ++at;
            if (at == ids.size())
                break;
            page.records[at++] = std::move(record);
        }
        found = pages_.emplace(pageIndex, std::move(page)).first;
    }
    // Each access stamps the page with a rising counter, which the eviction compares.
    found->second.used = ++clock_;
    const HistoryRecord& record = found->second.records[position % pageSize];
    // Slots left nil are records the store no longer has.
    return record.id.isNil() ? nullptr : &record;
}

void HistoryRows::forgetRecords() const
{
    pages_.clear();
}

} // namespace orvane::history
