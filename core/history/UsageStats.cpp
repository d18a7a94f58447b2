/*
 * Totals history records into usage figures and prices their cloud minutes against an engine
 * catalog given by the caller. Both compute and add sum the raw counts first and only then derive
 * the saved typing time from the totals, never from savings per record.
 */
#include "core/history/UsageStats.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

const UsageStats::Engine* findEngine(std::span<const UsageStats::Engine> engines, const std::string& id)
{
    auto it = std::find_if(engines.begin(), engines.end(), [&](const auto& engine) { return engine.id == id; });
    return it == engines.end() ? nullptr : &*it;
}

// Typing at 40 words a minute, less the time spoken; never negative.
double savedTypingSeconds(std::int64_t words, double audioSeconds)
{
    // Words over 40 give typing minutes, times 60 gives seconds: 200 words is 300 s of typing, and
    // with 120 s of audio 180 s are saved.
    const double saved = static_cast<double>(words) / 40 * 60 - audioSeconds;
    return std::isnan(saved) || saved < 0 ? 0 : saved;
}

} // namespace

UsageStats UsageStats::compute(
    const std::vector<HistoryRecord>& records, std::optional<Date> since, std::span<const Engine> engines)
{
    UsageStats stats;
    for (const auto& record : records) {
        // A record dated exactly at since is counted.
        if (since && !(record.date >= *since))
            continue;
        ++stats.dictations;
        stats.words += static_cast<std::int64_t>(record.wordCount());
        stats.audioSeconds += record.audioDuration;
        // A record whose engine is missing from the catalog or is not cloud still adds its words
        // and audio, but no cloud minutes; the first catalog row with that id decides.
        if (const Engine* engine = findEngine(engines, record.engineID); engine && engine->isCloud)
            stats.cloudMinutesByEngine[record.engineID] += record.audioDuration / 60;
    }
    stats.savedSeconds = savedTypingSeconds(stats.words, stats.audioSeconds);
    return stats;
}

void UsageStats::add(const UsageStats& more)
{
    dictations += more.dictations;
    words += more.words;
    audioSeconds += more.audioSeconds;
    for (const auto& [engine, minutes] : more.cloudMinutesByEngine)
        cloudMinutesByEngine[engine] += minutes;
    savedSeconds = savedTypingSeconds(words, audioSeconds);
}

double UsageStats::estimatedCloudCost(std::span<const Engine> engines) const
{
    double cost = 0;
    for (const auto& [id, minutes] : cloudMinutesByEngine)
        if (const Engine* engine = findEngine(engines, id))
            cost += minutes * engine->pricePerMinute;
    return cost;
}

} // namespace orvane
