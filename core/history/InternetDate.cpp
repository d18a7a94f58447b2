/*
 * Converts between the program's Date values and UTC internet date-time text through whole Unix
 * seconds, using day counts of the proleptic Gregorian calendar. format floors the date to a
 * second and splits it into a day number and a second of the day, then turns the day into year,
 * month and day. parse checks fields at fixed positions, applies the zone offset and goes back
 * through the same day count. Both keep to the years 1 through 9999, so every date that parse
 * returns lies in the range that format writes.
 */
#include "core/history/InternetDate.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/common/CoreLog.h"

namespace orvane::InternetDate {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counting years from March puts the leap day at the end of the year. For example, 1970-01-01
    // becomes month 1 of year 1969, the later steps yield 719468, and the final subtraction takes
    // that to day 0.
    y -= m <= 2;
    // Floor division into 400-year eras of 146097 days each, so negative years round down as well.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

bool isLeap(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(std::int64_t y, unsigned m)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Unix seconds of 0001-01-01T00:00:00Z and of 10000-01-01T00:00:00Z.
const double earliestUnix = static_cast<double>(daysFromCivil(1, 1, 1)) * 86400.0;
const double endUnix = static_cast<double>(daysFromCivil(10000, 1, 1)) * 86400.0;

// Reads exactly `width` decimal digits at `pos`.
std::optional<unsigned> digits(std::string_view text, std::size_t pos, std::size_t width)
{
    // Text too short for the field counts as no digits. At most four digits are read, which fit an
    // unsigned without overflow.
    if (pos + width > text.size())
        return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

bool charAt(std::string_view text, std::size_t pos, char c)
{
    return pos < text.size() && text[pos] == c;
}

} // namespace

std::string format(Date date)
{
    double unix = std::floor(Dates::toUnix(date));
    if (!std::isfinite(unix) || unix < earliestUnix || unix >= endUnix) {
        CoreLog::warn("История: дата вне допустимого диапазона заменена начальной датой");
        unix = Dates::toUnix(0);
    }
    auto seconds = static_cast<std::int64_t>(unix);
    // This is floor division: seconds -1 gives days -1 and secondOfDay 86399, written as
    // 1969-12-31T23:59:59Z.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    auto secondOfDay = static_cast<unsigned>(seconds - days * 86400);
    Civil c = civilFromDays(days);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(c.year), c.month,
        c.day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return buffer;
}

std::optional<Date> parse(std::string_view text)
{
    auto year = digits(text, 0, 4);
    auto month = digits(text, 5, 2);
    auto day = digits(text, 8, 2);
    auto hour = digits(text, 11, 2);
    auto minute = digits(text, 14, 2);
    auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    if (!charAt(text, 4, '-') || !charAt(text, 7, '-') || !charAt(text, 10, 'T') || !charAt(text, 13, ':')
        || !charAt(text, 16, ':'))
        return std::nullopt;
    // The day is checked against its own month and year, so 2023-02-29 is refused while 2024-02-29
    // is read.
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23
        || *minute > 59 || *second > 59)
        return std::nullopt;

    std::int64_t offset = 0;
    // Reaching here means the seconds field ended at position 19 within the text, so this
    // substring is valid. Anything after the zone makes it unequal to every accepted form.
    std::string_view zone = text.substr(19);
    if (zone == "Z") {
        offset = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        auto oh = digits(zone, 1, 2);
        auto om = digits(zone, 4, 2);
        if (!oh || !om || *oh > 23 || *om > 59)
            return std::nullopt;
        // For example, +01:00 gives 3600, and 10:30:00+01:00 is brought down to 09:30:00 UTC by
        // the subtraction below.
        offset = (zone[0] == '+' ? 1 : -1) * static_cast<std::int64_t>(*oh * 3600 + *om * 60);
    } else {
        return std::nullopt;
    }

    std::int64_t seconds = daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
    // An offset can carry a date past the years that format writes
    // (0001-01-01T00:00:00+01:00 is in the year 0): such a date would not
    // write back as itself.
    const auto unix = static_cast<double>(seconds);
    if (unix < earliestUnix || unix >= endUnix)
        return std::nullopt;
    return Dates::fromUnix(unix);
}

} // namespace orvane::InternetDate
