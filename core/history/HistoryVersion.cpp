#include "history/HistoryVersion.h"

#include "history/HistoryCoding.h"
#include "history/HistoryRecord.h"

namespace orvane {

HistoryVersion HistoryVersion::of(const HistoryRecord& record)
{
    return {
        .date = record.revisedAt.value_or(record.date),
        .rawText = record.rawText,
        .finalText = record.finalText,
        .modeName = record.modeName,
        .modeID = record.modeID,
        .engineID = record.engineID,
    };
}

json::Value HistoryVersion::toJson() const
{
    json::Value object = json::Value::object();
    object["date"] = HistoryCoding::dateJson(date);
    object["rawText"] = rawText;
    object["finalText"] = finalText;
    object["modeName"] = modeName;
    if (modeID)
        object["modeID"] = modeID->string();
    object["engineID"] = engineID;
    return object;
}

HistoryVersion HistoryVersion::fromJson(const json::Value& value)
{
    return {
        .date = HistoryCoding::requireDate(value, "date"),
        .rawText = json::requireString(value, "rawText"),
        .finalText = json::requireString(value, "finalText"),
        .modeName = json::requireString(value, "modeName"),
        .modeID = HistoryCoding::optionalUuid(value, "modeID"),
        .engineID = json::requireString(value, "engineID"),
    };
}

} // namespace orvane

std::size_t std::hash<orvane::HistoryVersion>::operator()(const orvane::HistoryVersion& v) const noexcept
{
    using orvane::HistoryCoding::hashInto;
    std::size_t seed = 0;
    hashInto(seed, v.date);
    hashInto(seed, v.rawText);
    hashInto(seed, v.finalText);
    hashInto(seed, v.modeName);
    hashInto(seed, v.modeID);
    hashInto(seed, v.engineID);
    return seed;
}
