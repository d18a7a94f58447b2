#pragma once

// The short texts of the recent-records menu: a one-line snippet of a record
// and the time it was made.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "app/history/DateTexts.h"
#include "core/common/Dates.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace orvane::menu {

// Line feeds become spaces; a text of at most `limit` characters comes back
// as it is; a longer one is cut at `limit` characters, back to its last space
// when the cut part has one, trimmed of punctuation and white space at both
// ends, and ends with "…".
std::string snippet(std::string_view text, std::size_t limit);

// The times of records as the menu writes them: in Russian whatever the
// system's language, in the calendar of one time zone (an IANA name; empty:
// the system's). The formatters are made once for a whole menu.
class MenuTimes {
public:
    explicit MenuTimes(const std::string& timeZone = {});
    ~MenuTimes();
    MenuTimes(const MenuTimes&) = delete;
    MenuTimes& operator=(const MenuTimes&) = delete;

    // The time of a record made today as the history window writes it
    // ("06:46"), "вчера" for yesterday, else the day and the abbreviated
    // month ("11 дек.").
    std::string text(Date date, Date now) const;

private:
    history::DateTexts dates_;
    std::unique_ptr<icu::SimpleDateFormat> dayMonth_;
};

} // namespace orvane::menu
