#include "app/history/HistoryDigest.h"

#include <algorithm>
#include <cmath>

namespace orvane::history {

HistoryDigest::HistoryDigest()
    : modes_{std::string()}
{
}

HistoryDigest HistoryDigest::read(std::span<const Uuid> ids, const PageReader& read,
    std::span<const UsageStats::Engine> engines, std::size_t pageSize)
{
    HistoryDigest digest;
    digest.entries_.reserve(ids.size());
    for (std::size_t at = 0; at < ids.size(); at += pageSize) {
        const auto page = read(ids.subspan(at, std::min(pageSize, ids.size() - at)));
        digest.add(page, engines);
    }
    digest.finish();
    return digest;
}

HistoryDigest HistoryDigest::of(std::span<const HistoryRecord> records, std::span<const UsageStats::Engine> engines)
{
    HistoryDigest digest;
    digest.add(records, engines);
    digest.finish();
    return digest;
}

void HistoryDigest::add(std::span<const HistoryRecord> records, std::span<const UsageStats::Engine> engines)
{
    for (const HistoryRecord& record : records) {
        auto found = std::find(modes_.begin(), modes_.end(), record.modeName);
        if (found == modes_.end())
            found = modes_.insert(modes_.end(), record.modeName);
        entries_.push_back({record.id, record.date, static_cast<std::uint32_t>(found - modes_.begin())});
    }
    const UsageStats page = UsageStats::compute({records.begin(), records.end()}, std::nullopt, engines);
    stats_.dictations += page.dictations;
    stats_.words += page.words;
    stats_.audioSeconds += page.audioSeconds;
    for (const auto& [engine, minutes] : page.cloudMinutesByEngine)
        stats_.cloudMinutesByEngine[engine] += minutes;
}

void HistoryDigest::finish()
{
    // As UsageStats::compute works it out over all records at once.
    const double saved = static_cast<double>(stats_.words) / 40 * 60 - stats_.audioSeconds;
    stats_.savedSeconds = std::isnan(saved) || saved < 0 ? 0 : saved;
}

std::optional<std::uint32_t> HistoryDigest::modeIndex(const std::string& name) const
{
    const auto found = std::find(modes_.begin(), modes_.end(), name);
    if (found == modes_.end())
        return std::nullopt;
    return static_cast<std::uint32_t>(found - modes_.begin());
}

std::set<std::string> HistoryDigest::modeNames() const
{
    std::set<std::string> names;
    for (const std::string& name : modes_)
        if (!name.empty())
            names.insert(name);
    return names;
}

} // namespace orvane::history
