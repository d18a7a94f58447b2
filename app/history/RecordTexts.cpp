/*
 * Builds the strings the history window shows for records, usage statistics and retention choices.
 * Each function depends only on its arguments and the header's constants. `audioDuration` hands
 * lengths of a minute or more to `formatDuration`, and `meta` and `statistics` join their parts
 * with " · ".
 */
#include "app/history/RecordTexts.h"

#include <cmath>

#include "core/common/TextServices.h"
#include "core/engine/EngineID.h"

namespace orvane::history::RecordTexts {

std::string formatDuration(double seconds)
{
    // The cast drops the fraction: 3725.9 becomes 3725, which gives "1 ч 2 мин", and 59 gives "0
    // мин".
    const auto whole = static_cast<std::int64_t>(seconds);
    if (whole < 3600)
        return std::to_string(whole / 60) + " мин";
    return std::to_string(whole / 3600) + " ч " + std::to_string(whole % 3600 / 60) + " мин";
}

std::string audioDuration(double seconds)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // yields the empty string.
    if (!(seconds > 0))
        return {};
    // Rounds half up: 59.4 becomes 59 and gives "59 с", while 59.5 becomes 60 and moves on.
    const double rounded = std::floor(seconds + 0.5);
    if (rounded < 60)
        return std::to_string(static_cast<std::int64_t>(rounded)) + " с";
    // Values from 59.5 up to 60 round to 60, but `formatDuration` would truncate them to 59 and
    // print "0 мин", so they print "60 с" instead.
    if (seconds < 60)
        return "60 с";
    return formatDuration(seconds);
}

std::string preview(const HistoryRecord& record)
{
    if (!record.finalText.empty())
        return record.finalText;
    // An absent `recovered` counts as false.
    if (record.recovered.value_or(false))
        return std::string(recoveredPreview);
    return std::string(emptyText);
}

bool previewIsSecondary(const HistoryRecord& record)
{
    // True exactly when `preview` returns a placeholder rather than the record's own text.
    return record.finalText.empty();
}

std::string meta(const HistoryRecord& record, const std::string& time)
{
    std::string line = time;
    // A record without an application name gets no separator for it.
    if (record.appName)
        line += " · " + *record.appName;
    // A zero or negative length gives an empty duration, so no trailing " · " is added.
    if (const std::string duration = audioDuration(record.audioDuration); !duration.empty())
        line += " · " + duration;
    return line;
}

std::optional<std::string> warning(const HistoryRecord& record)
{
    // The crash note takes precedence over any stored warning.
    if (record.recovered.value_or(false))
        return std::string(recoveredWarning);
    return record.warning;
}

std::string engineTitle(
    const std::string& engineID, const std::function<std::optional<std::string>(const std::string&)>& catalogName)
{
    // The selected-text pseudo engine is checked before the catalog, so a catalog name for that id
    // is never used.
    if (engineID == EngineID::selectedText)
        return "текст";
    // An empty `catalogName`, or one that returns nothing, falls back to the raw id.
    if (catalogName)
        if (auto name = catalogName(engineID))
            return *name;
    return engineID;
}

std::string statistics(const UsageStats& stats)
{
    return TextServices::counted(stats.dictations, "диктовка", "диктовки", "диктовок") + " · "
        + TextServices::counted(stats.words, "слово", "слова", "слов") + " · сэкономлено "
        + formatDuration(stats.savedSeconds);
}

std::string textRetentionTitle(std::int64_t days)
{
    // Only 365 gets its own word; every other value, such as 30, gives "30 дней".
    return days == 365 ? "Год" : std::to_string(days) + " дней";
}

std::string audioRetentionTitle(std::int64_t days)
{
    if (days == 0)
        return "Не хранить";
    if (days == 1)
        return "1 день";
    return std::to_string(days) + " дней";
}

} // namespace orvane::history::RecordTexts
