#pragma once

// Dates as the history window writes them, in one time zone and locale: the
// time of a record, the start of its day and the titles of the day groups.
// The formatters are made once, so a list of thousands of records asks the
// calendar only once per day. Main thread only.

#include <memory>
#include <string>

#include "core/common/Dates.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class DateFormat;
class SimpleDateFormat;
U_NAMESPACE_END

namespace orvane::history {

class DateTexts {
public:
    // `timeZone`: an IANA name, empty for the system's; `locale` as ICU names it.
    explicit DateTexts(const std::string& timeZone = {}, const std::string& locale = "ru_RU");
    ~DateTexts();
    DateTexts(const DateTexts&) = delete;
    DateTexts& operator=(const DateTexts&) = delete;

    // Hour and minute in the locale's short form ("14:05").
    std::string time(Date date) const;
    // The first moment of the calendar day holding `date`.
    Date dayStart(Date date) const;
    // The first moment of the next day after the one holding `date`.
    Date nextDayStart(Date date) const;
    // "Сегодня", "Вчера", else the day and month ("14 декабря"), with the
    // year when it is not the year of `now`.
    std::string dayTitle(Date day, Date now) const;

private:
    int julianDay(Date date) const;
    int year(Date date) const;

    std::unique_ptr<icu::Calendar> calendar_;
    std::unique_ptr<icu::DateFormat> time_;
    std::unique_ptr<icu::SimpleDateFormat> dayMonth_;
    std::unique_ptr<icu::SimpleDateFormat> dayMonthYear_;
};

} // namespace orvane::history
