/*
 * Renders history dates through ICU in the one zone and locale chosen at construction. Every
 * calendar method sets the single shared calendar to a moment and reads fields back, so even const
 * calls change its state. If ICU cannot make the calendar, days fall back to UTC arithmetic on
 * multiples of 86400 and titles come back empty. A missing formatter likewise yields an empty
 * string.
 */
#include "app/history/DateTexts.h"

#include <cmath>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace orvane::history {

namespace {

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::unique_ptr<icu::SimpleDateFormat> dayFormat(
    const char* skeleton, const icu::Locale& where, const icu::TimeZone& zone)
{
    // ICU calls do nothing once status holds a failure, so the single check after the formatter is
    // built also covers getBestPattern. The skeleton names fields only; the generator puts them in
    // the locale's order.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, where, status);
    if (U_FAILURE(status))
        return nullptr;
    format->setTimeZone(zone);
    return format;
}

UDate millis(Date date)
{
    // ICU's UDate counts milliseconds since 1970.
    return Dates::toUnix(date) * 1000.0;
}

} // namespace

DateTexts::DateTexts(const std::string& timeZone, const std::string& locale)
{
    const icu::Locale where(locale.c_str());
    std::unique_ptr<icu::TimeZone> zone(timeZone.empty()
            ? icu::TimeZone::createDefault()
            : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the clone. zone itself only lends its rules to setTimeZone and is freed
    // when the constructor ends.
    calendar_.reset(icu::Calendar::createInstance(zone->clone(), where, status));
    if (U_FAILURE(status))
        calendar_.reset();
    time_.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, where));
    if (time_)
        time_->setTimeZone(*zone);
    dayMonth_ = dayFormat("dMMMM", where, *zone);
    dayMonthYear_ = dayFormat("dMMMMy", where, *zone);
}

DateTexts::~DateTexts() = default;

std::string DateTexts::time(Date date) const
{
    if (!time_)
        return {};
    icu::UnicodeString out;
    time_->format(millis(date), out);
    return toUtf8(out);
}

Date DateTexts::dayStart(Date date) const
{
    // For example, 90000 gives 86400.
    if (!calendar_)
        return std::floor(date / 86400) * 86400;
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(millis(date), status);
    calendar_->set(UCAL_HOUR_OF_DAY, 0);
    calendar_->set(UCAL_MINUTE, 0);
    calendar_->set(UCAL_SECOND, 0);
    calendar_->set(UCAL_MILLISECOND, 0);
    const UDate start = calendar_->getTime(status);
    return U_FAILURE(status) ? date : Dates::fromUnix(start / 1000.0);
}

Date DateTexts::nextDayStart(Date date) const
{
    if (!calendar_)
        return dayStart(date) + 86400;
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(millis(dayStart(date)), status);
    // Adding a calendar day, rather than 86400 seconds, lands on the next midnight even across a
    // 23- or 25-hour day.
    calendar_->add(UCAL_DATE, 1, status);
    const UDate next = calendar_->getTime(status);
    return U_FAILURE(status) ? dayStart(date) + 86400 : Dates::fromUnix(next / 1000.0);
}

int DateTexts::julianDay(Date date) const
{
    UErrorCode status = U_ZERO_ERROR;
    // calendar_ must exist here. Only dayTitle calls this and year, and it checks first.
    calendar_->setTime(millis(date), status);
    return calendar_->get(UCAL_JULIAN_DAY, status);
}

int DateTexts::year(Date date) const
{
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(millis(date), status);
    return calendar_->get(UCAL_EXTENDED_YEAR, status);
}

std::string DateTexts::dayTitle(Date day, Date now) const
{
    if (!calendar_)
        return {};
    // The difference counts calendar days in the zone, not hours. A record at 23:50 seen at 00:30
    // the next day gives 1. A day after now gives a negative number and falls through to the
    // formatted date.
    const int difference = julianDay(now) - julianDay(day);
    if (difference == 0)
        return "Сегодня";
    if (difference == 1)
        return "Вчера";
    const auto& format = year(day) == year(now) ? dayMonth_ : dayMonthYear_;
    if (!format)
        return {};
    icu::UnicodeString out;
    format->format(millis(day), out);
    return toUtf8(out);
}

} // namespace orvane::history
