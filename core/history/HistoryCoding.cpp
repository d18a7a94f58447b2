/*
 * Stores history dates as text in the InternetDate format. A value that does not parse throws a
 * bad-response error that names its key.
 */
#include "core/history/HistoryCoding.h"

#include "core/common/OrvaneError.h"
#include "core/history/InternetDate.h"

namespace orvane::HistoryCoding {

namespace {

Date readDate(const json::Value& value, std::string_view key)
{
    std::string text = json::asString(value, key);
    if (auto date = InternetDate::parse(text))
        return *date;
    throw OrvaneError::badResponse("invalid date: " + std::string(key));
}

} // namespace

Date requireDate(const json::Value& object, std::string_view key)
{
    return readDate(json::require(object, key), key);
}

std::optional<Date> optionalDate(const json::Value& object, std::string_view key)
{
    // A key that is present but holds an invalid date still throws; only an absent key gives
    // nothing.
    if (const json::Value* value = json::find(object, key))
        return readDate(*value, key);
    return std::nullopt;
}

json::Value dateJson(Date date)
{
    return InternetDate::format(date);
}

} // namespace orvane::HistoryCoding
