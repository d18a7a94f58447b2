#include "history/HistoryRecord.h"

#include "common/OrvaneError.h"
#include "common/TextServices.h"
#include "history/HistoryCoding.h"

namespace orvane {

std::size_t HistoryRecord::wordCount() const { return TextServices::wordCount(finalText); }

std::vector<HistoryVersion> HistoryRecord::allVersions() const
{
    std::vector<HistoryVersion> list = versions.value_or(std::vector<HistoryVersion>{});
    list.push_back(HistoryVersion::of(*this));
    return list;
}

void HistoryRecord::keepVersions(const HistoryRecord& previous, Date now)
{
    std::vector<HistoryVersion> list = previous.versions.value_or(std::vector<HistoryVersion>{});
    bool hadText = !previous.finalText.empty() || !previous.rawText.empty();
    bool changed = previous.finalText != finalText || previous.rawText != rawText || previous.modeName != modeName
        || previous.engineID != engineID;
    if (hadText && changed)
        list.push_back(HistoryVersion::of(previous));
    versions = list.empty() ? std::nullopt : std::optional(std::move(list));
    revisedAt = now;
}

void HistoryRecord::restoreVersion(std::ptrdiff_t index)
{
    if (!versions || index < 0 || static_cast<std::size_t>(index) >= versions->size())
        return;
    std::vector<HistoryVersion> list = *versions;
    HistoryVersion chosen = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    list.push_back(HistoryVersion::of(*this));
    rawText = chosen.rawText;
    finalText = chosen.finalText;
    modeName = chosen.modeName;
    modeID = chosen.modeID;
    engineID = chosen.engineID;
    revisedAt = chosen.date == date ? std::nullopt : std::optional(chosen.date);
    versions = std::move(list);
}

json::Value HistoryRecord::toJson() const
{
    json::Value object = json::Value::object();
    object["id"] = id.string();
    object["date"] = HistoryCoding::dateJson(date);
    object["rawText"] = rawText;
    object["finalText"] = finalText;
    object["engineID"] = engineID;
    object["modeName"] = modeName;
    if (modeID)
        object["modeID"] = modeID->string();
    json::setOptional(object, "appName", appName);
    json::setOptional(object, "bundleID", bundleID);
    object["audioDuration"] = json::finiteOr(audioDuration, 0, "audioDuration");
    object["processingTime"] = json::finiteOr(processingTime, 0, "processingTime");
    json::setOptional(object, "audioFile", audioFile);
    object["inserted"] = inserted;
    json::setOptional(object, "warning", warning);
    json::setOptional(object, "recovered", recovered);
    if (versions) {
        json::Value list = json::Value::array();
        for (const auto& version : *versions)
            list.push_back(version.toJson());
        object["versions"] = std::move(list);
    }
    if (revisedAt)
        object["revisedAt"] = HistoryCoding::dateJson(*revisedAt);
    return object;
}

HistoryRecord HistoryRecord::fromJson(const json::Value& value)
{
    HistoryRecord record{
        .id = HistoryCoding::requireUuid(value, "id"),
        .date = HistoryCoding::requireDate(value, "date"),
        .rawText = json::requireString(value, "rawText"),
        .finalText = json::requireString(value, "finalText"),
        .engineID = json::requireString(value, "engineID"),
        .modeName = json::requireString(value, "modeName"),
        .modeID = HistoryCoding::optionalUuid(value, "modeID"),
        .appName = json::optionalString(value, "appName"),
        .bundleID = json::optionalString(value, "bundleID"),
        .audioDuration = json::requireNumber(value, "audioDuration"),
        .processingTime = json::requireNumber(value, "processingTime"),
        .audioFile = json::optionalString(value, "audioFile"),
        .inserted = json::requireBool(value, "inserted"),
        .warning = json::optionalString(value, "warning"),
        .recovered = json::optionalBool(value, "recovered"),
        .versions = std::nullopt,
        .revisedAt = HistoryCoding::optionalDate(value, "revisedAt"),
    };
    if (const json::Value* list = json::find(value, "versions")) {
        if (!list->is_array())
            throw OrvaneError::badResponse("wrong type: versions (expected array)");
        std::vector<HistoryVersion> versions;
        versions.reserve(list->size());
        for (const auto& element : *list)
            versions.push_back(HistoryVersion::fromJson(element));
        record.versions = std::move(versions);
    }
    return record;
}

} // namespace orvane

std::size_t std::hash<orvane::HistoryRecord>::operator()(const orvane::HistoryRecord& r) const noexcept
{
    using orvane::HistoryCoding::hashInto;
    std::size_t seed = 0;
    hashInto(seed, r.id);
    hashInto(seed, r.date);
    hashInto(seed, r.rawText);
    hashInto(seed, r.finalText);
    hashInto(seed, r.engineID);
    hashInto(seed, r.modeName);
    hashInto(seed, r.modeID);
    hashInto(seed, r.appName);
    hashInto(seed, r.bundleID);
    hashInto(seed, r.audioDuration);
    hashInto(seed, r.processingTime);
    hashInto(seed, r.audioFile);
    hashInto(seed, r.inserted);
    hashInto(seed, r.warning);
    hashInto(seed, r.recovered);
    hashInto(seed, r.versions.has_value());
    if (r.versions)
        for (const auto& v : *r.versions)
            hashInto(seed, v);
    hashInto(seed, r.revisedAt);
    return seed;
}
