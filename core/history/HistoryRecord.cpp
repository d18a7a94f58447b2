/*
 * Implements a dictation record's derived values, its list of former states, its JSON form and its
 * hash. `keepVersions` runs on a record's new state and is given the old one: it carries the old
 * list over and may append the old state to it. `restoreVersion` swaps a stored version with the
 * current state, so the number of versions stays the same. `toJson` and `fromJson` write and read
 * the same keys, and an absent optional is left out as a key. The hash combines every field, as
 * the defaulted equality compares every field, so equal records hash alike.
 */
#include "core/history/HistoryRecord.h"

#include "core/common/OrvaneError.h"
#include "core/common/TextServices.h"
#include "core/common/HashCombine.h"
#include "core/history/HistoryCoding.h"
#include "core/settings/StoredJson.h"

namespace orvane {

std::size_t HistoryRecord::wordCount() const
{
    return TextServices::wordCount(finalText);
}

std::vector<HistoryVersion> HistoryRecord::allVersions() const
{
    // A record without versions gives an empty copy here.
    std::vector<HistoryVersion> list = versions.value_or(std::vector<HistoryVersion>{});
    // The current state goes last, so the list is never empty, even for a record with no former
    // states.
    list.push_back(HistoryVersion::of(*this));
    return list;
}

void HistoryRecord::keepVersions(const HistoryRecord& previous, Date now)
{
    std::vector<HistoryVersion> list = previous.versions.value_or(std::vector<HistoryVersion>{});
    // A previous state whose raw and final texts are both empty is never kept as a version.
    bool hadText = !previous.finalText.empty() || !previous.rawText.empty();
    // Only these four fields decide; a change in `modeID`, the app or the warning alone pushes
    // nothing.
    bool changed = previous.finalText != finalText || previous.rawText != rawText || previous.modeName != modeName
        || previous.engineID != engineID;
    if (hadText && changed)
        list.push_back(HistoryVersion::of(previous));
    // An empty list is stored as absent, which keeps the rule that `versions` is never an empty
    // list.
    versions = list.empty() ? std::nullopt : std::optional(std::move(list));
    revisedAt = now;
}

void HistoryRecord::restoreVersion(std::ptrdiff_t index)
{
    // Absent versions, a negative index or one past the end return before anything is touched.
    if (!versions || index < 0 || static_cast<std::size_t>(index) >= versions->size())
        return;
    // Works on a copy so that the chosen version is taken out before the current state joins the
    // list.
    std::vector<HistoryVersion> list = *versions;
    HistoryVersion chosen = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    // Example: versions [A, B], current C, index 0: the list becomes [B], then [B, C], and A
    // becomes current.
    list.push_back(HistoryVersion::of(*this));
    rawText = chosen.rawText;
    finalText = chosen.finalText;
    modeName = chosen.modeName;
    modeID = chosen.modeID;
    engineID = chosen.engineID;
    // A version dated like the record itself clears `revisedAt`; any other date becomes the
    // revision time.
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
    // The key is written only when versions exist; `fromJson` reads it only when present.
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
    // Each required field throws when missing or of the wrong type; optional ones read as absent.
    HistoryRecord record{
        .id = StoredJson::requireUuid(value, "id"),
        .date = HistoryCoding::requireDate(value, "date"),
        .rawText = json::requireString(value, "rawText"),
        .finalText = json::requireString(value, "finalText"),
        .engineID = json::requireString(value, "engineID"),
        .modeName = json::requireString(value, "modeName"),
        .modeID = StoredJson::optionalUuid(value, "modeID"),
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
    // Versions are read apart because each element goes through `HistoryVersion::fromJson`.
    if (const json::Value* list = json::find(value, "versions"))
        record.versions = StoredJson::asArray(*list, "versions", &HistoryVersion::fromJson);
    return record;
}

} // namespace orvane

std::size_t std::hash<orvane::HistoryRecord>::operator()(const orvane::HistoryRecord& r) const noexcept
{
    using orvane::hashCombine;
    // The order of the calls is part of the hash: the fields go in their declaration order.
    std::size_t seed = 0;
    hashCombine(seed, r.id);
    hashCombine(seed, r.date);
    hashCombine(seed, r.rawText);
    hashCombine(seed, r.finalText);
    hashCombine(seed, r.engineID);
    hashCombine(seed, r.modeName);
    hashCombine(seed, r.modeID);
    hashCombine(seed, r.appName);
    hashCombine(seed, r.bundleID);
    hashCombine(seed, r.audioDuration);
    hashCombine(seed, r.processingTime);
    hashCombine(seed, r.audioFile);
    hashCombine(seed, r.inserted);
    hashCombine(seed, r.warning);
    hashCombine(seed, r.recovered);
    hashCombine(seed, r.versions);
    hashCombine(seed, r.revisedAt);
    return seed;
}
