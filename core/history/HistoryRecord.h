#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/Dates.h"
#include "core/common/Json.h"
#include "core/common/Uuid.h"
#include "core/history/HistoryVersion.h"

namespace orvane {

// One stored dictation. The first fourteen fields are what the dictation
// controller fills in; `recovered`, `versions` and `revisedAt` start absent.
struct HistoryRecord {
    Uuid id{};
    Date date = 0;
    std::string rawText{};
    std::string finalText{};
    std::string engineID{}; // empty for a recovered record
    std::string modeName{}; // empty for a recovered record
    std::optional<Uuid> modeID{};
    std::optional<std::string> appName{};
    std::optional<std::string> bundleID{};
    double audioDuration = 0;  // seconds
    double processingTime = 0; // seconds
    // Bare file name inside the store's "Sessions" folder; absent when the
    // record has no audio.
    std::optional<std::string> audioFile{};
    bool inserted = false;
    std::optional<std::string> warning{};
    // True for a record rebuilt from a recording orphaned by a crash; never false.
    std::optional<bool> recovered{};
    // Former states in the order they were pushed; never an empty list.
    std::optional<std::vector<HistoryVersion>> versions{};
    // When the current state was made by re-processing; absent for the first state.
    std::optional<Date> revisedAt{};

    // Words of `finalText`.
    std::size_t wordCount() const;

    // The stored versions followed by the current state; never empty.
    std::vector<HistoryVersion> allVersions() const;

    // Called on the new state of a re-processed record with its previous
    // state: carries the versions over and pushes the previous state when its
    // texts, mode name or engine differ. Sets `revisedAt` to `now` in every case.
    void keepVersions(const HistoryRecord& previous, Date now = Dates::now());

    // Makes the version at `index` current and pushes the current state. An
    // index out of range changes nothing.
    void restoreVersion(std::ptrdiff_t index);

    // The record's JSON document. Dates keep whole seconds only. Reading
    // throws OrvaneError::badResponse when the document is not a readable record.
    json::Value toJson() const;
    static HistoryRecord fromJson(const json::Value& value);

    friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

} // namespace orvane

template <>
struct std::hash<orvane::HistoryRecord> {
    std::size_t operator()(const orvane::HistoryRecord& r) const noexcept;
};
