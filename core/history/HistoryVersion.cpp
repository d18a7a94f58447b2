/*
 * Converts a history record's current state into a version value, writes it to and reads it from a
 * JSON object, and hashes it. The JSON object holds the six members under their own names, with
 * modeID left out when absent, so fromJson reads back what toJson writes.
 */
#include "core/history/HistoryVersion.h"

#include "core/common/HashCombine.h"
#include "core/history/HistoryCoding.h"
#include "core/settings/StoredJson.h"
#include "core/history/HistoryRecord.h"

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
    // An absent mode id writes no member at all, and fromJson reads that absence back as an empty
    // optional.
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
        .modeID = StoredJson::optionalUuid(value, "modeID"),
        .engineID = json::requireString(value, "engineID"),
    };
}

} // namespace orvane

std::size_t std::hash<orvane::HistoryVersion>::operator()(const orvane::HistoryVersion& v) const noexcept
{
    using orvane::hashCombine;
    // Every member that the defaulted operator== compares is mixed in, so equal versions always
    // hash equal.
    std::size_t seed = 0;
    hashCombine(seed, v.date);
    hashCombine(seed, v.rawText);
    hashCombine(seed, v.finalText);
    hashCombine(seed, v.modeName);
    hashCombine(seed, v.modeID);
    hashCombine(seed, v.engineID);
    return seed;
}
