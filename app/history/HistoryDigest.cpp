/*
 * Gathers each record's id, date and mode index, plus UsageStats for the whole history. It works
 * either in one pass over the outline or, for records in memory, through UsageStats::compute per
 * batch. Both paths sum counts as they go and leave savedSeconds to finish, which needs the
 * totals. Each mode name is stored once in modes_, indexed in order of first appearance.
 */
#include "app/history/HistoryDigest.h"

#include <algorithm>
#include <cmath>

namespace orvane::history {

HistoryDigest::HistoryDigest()
    : modes_{std::string()}
{
}

HistoryDigest HistoryDigest::of(const HistoryOutline& outline, std::span<const UsageStats::Engine> engines)
{
    HistoryDigest digest;
    // Each name of the outline once: its mode index and whether it is a cloud engine.
    std::vector<std::uint32_t> modes(outline.names.size(), 0);
    std::vector<bool> modeSeen(outline.names.size(), false);
    std::vector<char> cloud(outline.names.size(), -1);
    digest.entries_.reserve(outline.entries.size());
    for (const HistoryOutline::Entry& entry : outline.entries) {
        if (!modeSeen[entry.modeName]) {
            modes[entry.modeName] = digest.modeIndex(outline.names[entry.modeName], true);
            modeSeen[entry.modeName] = true;
        }
        digest.entries_.push_back({entry.id, entry.date, modes[entry.modeName]});
        // As UsageStats::compute counts a record.
        UsageStats& stats = digest.stats_;
        ++stats.dictations;
        stats.words += static_cast<std::int64_t>(entry.words);
        stats.audioSeconds += entry.audioDuration;
        char& isCloud = cloud[entry.engineID];
        if (isCloud < 0) {
            const std::string& id = outline.names[entry.engineID];
            const auto engine = std::find_if(
                engines.begin(), engines.end(), [&](const UsageStats::Engine& e) { return e.id == id; });
            // An engine missing from engines counts as not cloud.
            isCloud = engine != engines.end() && engine->isCloud ? 1 : 0;
        }
        if (isCloud)
            stats.cloudMinutesByEngine[outline.names[entry.engineID]] += entry.audioDuration / 60;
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
    for (const HistoryRecord& record : records)
        entries_.push_back({record.id, record.date, modeIndex(record.modeName, true)});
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
    // The formula is words / 40 * 60. For example, 400 words make 600 seconds; with 120 s of
    // audio, 480 are saved. A negative or NaN result counts as 0.
    stats_.savedSeconds = std::isnan(saved) || saved < 0 ? 0 : saved;
}

std::uint32_t HistoryDigest::modeIndex(const std::string& name, bool add)
{
    auto found = std::find(modes_.begin(), modes_.end(), name);
    if (found == modes_.end() && add)
        found = modes_.insert(modes_.end(), name);
    return static_cast<std::uint32_t>(found - modes_.begin());
}

std::optional<std::uint32_t> HistoryDigest::modeIndex(const std::string& name) const
{
    // The empty name always sits at index 0, so it resolves even when no record uses it.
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
