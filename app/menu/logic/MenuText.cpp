/*
 * Shortens record text into one-line menu snippets and formats record times for menu badges.
 * snippet counts graphemes through TextServices, cuts at the last word boundary and trims dangling
 * punctuation before adding the ellipsis. MenuTimes builds an ICU day-and-month formatter once for
 * a time zone. It then chooses among the time of day, a fixed word for yesterday and the date.
 */
#include "app/menu/logic/MenuText.h"

#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "app/history/DateTexts.h"
#include "core/common/TextServices.h"

namespace orvane::menu {

namespace {

bool trimmable(UChar32 c)
{
    // Newlines are not included; snippet replaces them with spaces before trimming.
    return u_ispunct(c) || c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

std::string trimPunctuationAndSpaces(const std::string& text)
{
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    int32_t begin = 0;
    int32_t end = u.length();
    // Both ends move by code points, so a surrogate pair is checked as one character.
    while (begin < end && trimmable(u.char32At(begin)))
        begin = u.moveIndex32(begin, 1);
    while (end > begin) {
        const int32_t last = u.moveIndex32(end, -1);
        if (!trimmable(u.char32At(last)))
            break;
        end = last;
    }
    std::string out;
    u.tempSubStringBetween(begin, end).toUTF8String(out);
    return out;
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::string snippet(std::string_view text, std::size_t limit)
{
    std::string line(text);
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    // Text within the limit is returned whole, without an ellipsis.
    if (TextServices::graphemeCount(line) <= limit)
        return line;
    std::string cut = TextServices::graphemePrefix(line, limit);
    // A space is one byte in UTF-8, so resizing there never splits a character; with no space, the
    // grapheme prefix is kept. For example, "Hello, world" with limit 8 is cut to "Hello, w", then
    // "Hello,", then becomes "Hello…".
    if (const auto space = cut.rfind(' '); space != std::string::npos)
        cut.resize(space);
    return trimPunctuationAndSpaces(cut) + "…";
}

MenuTimes::MenuTimes(const std::string& timeZone)
    : dates_(timeZone)
{
    const icu::Locale russian("ru_RU");
    std::unique_ptr<icu::TimeZone> zone(timeZone.empty()
            ? icu::TimeZone::createDefault()
            : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(russian, status));
    // On any ICU failure dayMonth_ stays null, and older dates get an empty text.
    if (U_FAILURE(status))
        return;
    // The skeleton asks for the Russian locale's best pattern with the day and the abbreviated
    // month.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("dMMM"), status);
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, russian, status);
    if (U_FAILURE(status))
        return;
    format->setTimeZone(*zone);
    dayMonth_ = std::move(format);
}

MenuTimes::~MenuTimes() = default;

std::string MenuTimes::text(Date date, Date now) const
{
    const Date today = dates_.dayStart(now);
    const Date day = dates_.dayStart(date);
    if (day == today)
        return dates_.time(date);
    // A moment one unit before today's start lies in the previous day, so its day start identifies
    // yesterday.
    if (day == dates_.dayStart(today - 1))
        return "вчера";
    if (!dayMonth_)
        return {};
    icu::UnicodeString out;
    // ICU takes milliseconds since the Unix epoch, hence the factor of 1000.
    dayMonth_->format(Dates::toUnix(date) * 1000.0, out);
    return toUtf8(out);
}

} // namespace orvane::menu
