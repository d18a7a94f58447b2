#include "app/settings/about/AboutRules.h"

#include "app/settings/helpers/Duration.h"

#include <charconv>
#include <cmath>
#include <ctime>

namespace orvane::settings::AboutRules {

namespace {

std::tm localTime(Date date)
{
    const auto unix = static_cast<std::time_t>(std::floor(Dates::toUnix(date)));
    std::tm local{};
    localtime_r(&unix, &local);
    return local;
}

} // namespace

std::vector<Tile> tiles(
    const std::vector<HistoryRecord>& records, Date monthStart, std::span<const UsageStats::Engine> engines)
{
    const UsageStats all = UsageStats::compute(records, std::nullopt, engines);
    const UsageStats month = UsageStats::compute(records, monthStart, engines);
    return {
        {std::to_string(all.dictations), "диктовок", "waveform", "blue"},
        {std::to_string(all.words), "слов надиктовано", "text.word.spacing", "purple"},
        {formatDuration(all.savedSeconds), "сэкономлено", "clock.fill", "green"},
        {costText(month.estimatedCloudCost(engines)), "облако за 30 дней", "cloud.fill", "orange"},
    };
}

std::string costText(double dollars)
{
    char text[64] = {'$'};
    const auto end = std::to_chars(text + 1, text + sizeof text, std::isfinite(dollars) ? dollars : 0.0,
        std::chars_format::fixed, 2).ptr;
    return std::string(text, end);
}

Date thirtyDaysBefore(Date now)
{
    std::tm local = localTime(now);
    const double fraction = Dates::toUnix(now) - std::floor(Dates::toUnix(now));
    local.tm_mday -= 30;
    local.tm_isdst = -1;
    return Dates::fromUnix(static_cast<double>(std::mktime(&local)) + fraction);
}

std::filesystem::path backupPath(const std::filesystem::path& folder, Date now)
{
    const std::tm local = localTime(now);
    char name[64];
    std::strftime(name, sizeof name, "settings-before-reset-%Y-%m-%d-%H%M%S.json", &local);
    return folder / name;
}

} // namespace orvane::settings::AboutRules
