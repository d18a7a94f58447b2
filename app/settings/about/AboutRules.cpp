/*
 * Computes the about page's figures. statistics reads the store a page at a time and adds each
 * page's all-time and month figures, tiles turns them into text, and the date helpers work in the
 * local calendar through localtime_r and mktime.
 */
#include "app/settings/about/AboutRules.h"

#include "app/settings/helpers/Duration.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

namespace orvane::settings::AboutRules {

namespace {

std::tm localTime(Date date)
{
    // Flooring drops the fraction of a second, and times before 1970 round down rather than
    // towards zero.
    const auto unix = static_cast<std::time_t>(std::floor(Dates::toUnix(date)));
    std::tm local{};
    localtime_r(&unix, &local);
    return local;
}

} // namespace

Statistics statistics(
    HistoryStore& store, Date monthStart, std::span<const UsageStats::Engine> engines, std::size_t pageSize)
{
    Statistics statistics;
    const std::vector<Uuid> ids = store.ids();
    const std::span<const Uuid> all(ids);
    // A page size of 0 becomes 1 so that the loop always advances; e.g. 1200 ids at 500 per page
    // read pages of 500, 500 and 200.
    pageSize = std::max<std::size_t>(1, pageSize);
    for (std::size_t at = 0; at < all.size(); at += pageSize) {
        const std::vector<HistoryRecord> page = store.records(all.subspan(at, std::min(pageSize, all.size() - at)));
        // The month figures come from the same page, filtered by monthStart inside compute, so
        // each record is read from the store once.
        statistics.all.add(UsageStats::compute(page, std::nullopt, engines));
        statistics.month.add(UsageStats::compute(page, monthStart, engines));
    }
    return statistics;
}

std::vector<Tile> tiles(const std::optional<Statistics>& statistics, std::span<const UsageStats::Engine> engines)
{
    // The text lambda runs only when statistics are present, so statistics-> is never used on an
    // empty optional.
    const auto value = [&](const auto& text) { return statistics ? text() : std::string("…"); };
    return {
        {value([&] { return std::to_string(statistics->all.dictations); }), "диктовок", "waveform", "blue"},
        {value([&] { return std::to_string(statistics->all.words); }), "слов надиктовано", "text.word.spacing",
            "purple"},
        {value([&] { return formatDuration(statistics->all.savedSeconds); }), "сэкономлено", "clock.fill", "green"},
        {value([&] { return costText(statistics->month.estimatedCloudCost(engines)); }), "облако за 30 дней",
            "cloud.fill", "orange"},
    };
}

std::string costText(double dollars)
{
    char text[64] = {'$'};
    // to_chars in fixed format ignores the locale; e.g. 3.456 becomes "$3.46", and NaN or an
    // infinity prints as "$0.00".
    const auto end = std::to_chars(text + 1, text + sizeof text, std::isfinite(dollars) ? dollars : 0.0,
        std::chars_format::fixed, 2).ptr;
    return std::string(text, end);
}

Date thirtyDaysBefore(Date now)
{
    std::tm local = localTime(now);
    const double fraction = Dates::toUnix(now) - std::floor(Dates::toUnix(now));
    // The day may go below 1, and mktime carries it into the earlier month; e.g. 10 March of a
    // non-leap year gives 8 February. tm_isdst = -1 lets mktime choose daylight time for the new
    // date, so the clock time stays the same.
    local.tm_mday -= 30;
    local.tm_isdst = -1;
    // Adds back the fraction of a second that localTime dropped.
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
