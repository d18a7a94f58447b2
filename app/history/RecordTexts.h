#pragma once

// The texts the history window shows for records and the history as a whole.
// Pure functions of their arguments.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/history/HistoryRecord.h"
#include "core/history/UsageStats.h"

namespace orvane::history::RecordTexts {

inline constexpr std::string_view recoveredPreview = "Запись сохранилась после сбоя — не распознана";
inline constexpr std::string_view recoveredWarning = "Запись сохранилась после сбоя — нажми «Распознать заново»";
inline constexpr std::string_view notInserted = "не вставлено";
inline constexpr std::string_view emptyText = "—";

// Whole seconds (fraction dropped): "N мин" below an hour, else "H ч M мин".
std::string formatDuration(double seconds);
// A record's length: below a minute the seconds rounded half up and " с",
// else formatDuration; nothing for 0 or less.
std::string audioDuration(double seconds);
// The compact row's text: the final text, or what stands for an empty one.
std::string preview(const HistoryRecord& record);
// Whether the preview is drawn in the secondary colour.
bool previewIsSecondary(const HistoryRecord& record);
// "14:05 · Notes · 12 с": the time given, the application, the length.
std::string meta(const HistoryRecord& record, const std::string& time);
// The orange line of the full row: the crash note, else the stored warning.
std::optional<std::string> warning(const HistoryRecord& record);
// "текст" for the selected-text pseudo engine, else the catalog's name for
// the id (`catalogName`), else the id itself.
std::string engineTitle(const std::string& engineID, const std::function<std::optional<std::string>(const std::string&)>& catalogName);
// "12 диктовок · 340 слов · сэкономлено 6 мин".
std::string statistics(const UsageStats& stats);
// The statistics line until the whole history has been counted.
inline constexpr std::string_view statisticsLoading = "Статистика загружается…";

// The options of the retention pickers and their titles.
inline constexpr std::int64_t textRetentionOptions[] = {7, 30, 90, 365};
inline constexpr std::int64_t audioRetentionOptions[] = {0, 1, 7, 30};
std::string textRetentionTitle(std::int64_t days);
std::string audioRetentionTitle(std::int64_t days);

} // namespace orvane::history::RecordTexts
