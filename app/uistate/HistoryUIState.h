#pragma once

// The transient state of the history window: search text, the record being
// edited, confirmations, focus, expansion and the version shown per record.
// Main thread only; each real change notifies the observers.

#include <map>
#include <optional>
#include <string>

#include "app/uistate/Observed.h"
#include "core/common/Uuid.h"

namespace orvane::ui {

class HistoryUIState {
public:
    enum class Field {
        query,
        editingRecordID,
        editDraft,
        showClearConfirm,
        focusedRecordID,
        expandedRecordID,
        hoveredRecordID,
        modeFilter,
        shownVersion,
        rawShownRecordID,
    };

    HistoryUIState() = default;
    HistoryUIState(const HistoryUIState&) = delete;
    HistoryUIState& operator=(const HistoryUIState&) = delete;

    StateObservers<Field>& observers() { return observers_; }

private:
    StateObservers<Field> observers_; // declared before the fields that notify it

public:
    Observed<Field, std::string> query{observers_, Field::query, {}};
    Observed<Field, std::optional<Uuid>> editingRecordID{observers_, Field::editingRecordID, {}};
    Observed<Field, std::string> editDraft{observers_, Field::editDraft, {}};
    Observed<Field, bool> showClearConfirm{observers_, Field::showClearConfirm, false};
    Observed<Field, std::optional<Uuid>> focusedRecordID{observers_, Field::focusedRecordID, {}};
    Observed<Field, std::optional<Uuid>> expandedRecordID{observers_, Field::expandedRecordID, {}};
    Observed<Field, std::optional<Uuid>> hoveredRecordID{observers_, Field::hoveredRecordID, {}};
    Observed<Field, std::optional<std::string>> modeFilter{observers_, Field::modeFilter, {}};
    Observed<Field, std::map<Uuid, int>> shownVersion{observers_, Field::shownVersion, {}};
    Observed<Field, std::optional<Uuid>> rawShownRecordID{observers_, Field::rawShownRecordID, {}};
};

} // namespace orvane::ui
