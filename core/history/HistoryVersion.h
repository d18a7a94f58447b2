#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/common/Dates.h"
#include "core/common/Json.h"
#include "core/common/Uuid.h"

namespace orvane {

struct HistoryRecord;

// An earlier result of a re-processed record.
struct HistoryVersion {
    Date date = 0; // when this state became current
    std::string rawText{};
    std::string finalText{};
    std::string modeName{};
    std::optional<Uuid> modeID{};
    std::string engineID{};

    // The record's current state, dated its `revisedAt`, else its `date`.
    static HistoryVersion of(const HistoryRecord& record);

    // The version object of the history's JSON documents. Reading throws
    // OrvaneError::badResponse when a required member is missing or any
    // member has the wrong type.
    json::Value toJson() const;
    static HistoryVersion fromJson(const json::Value& value);

    friend bool operator==(const HistoryVersion&, const HistoryVersion&) = default;
};

} // namespace orvane

template <>
struct std::hash<orvane::HistoryVersion> {
    std::size_t operator()(const orvane::HistoryVersion& v) const noexcept;
};
