#pragma once

// What the settings window keeps of its transient state between drawings
// and between openings: selections, drafts, hovered and dragged rows,
// confirmations. Pages read and write the fields directly; each assignment
// that changes a value notifies the observers. Only the models tab outlives
// the process (in the defaults store, "orvane.ui.modelsTab"). Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/uistate/DictionaryFilter.h"
#include "app/uistate/ModelsTab.h"
#include "app/uistate/Observed.h"
#include "app/uistate/SettingsNavigation.h"
#include "app/uistate/SettingsSection.h"
#include "core/common/DefaultsStore.h"
#include "core/common/Uuid.h"

namespace orvane::ui {

class SettingsUIState {
public:
    enum class Field {
        newReplacementFrom,
        newReplacementTo,
        dictionaryFilter,
        newFormDrafts,
        hoveredDictionaryRow,
        dictionaryDropTarget,
        selectedModeID,
        promptSheetModeID,
        openExampleID,
        hoveredExampleID,
        modelsTab,
        openModelRow,
        modelsAdvancedOpen,
        moreOpenModeID,
        confirmDeleteModeID,
        customModelMenu,
        customModelProvider,
        customModelDraft,
        newRuleHost,
        newRuleModeID,
        apiKeyDrafts,
        keyCheckResults,
        recordingHotkeyFor,
        importExportMessage,
        showResetConfirm,
        micLevelTick,
        updatesTick,
        micDragID,
        micDragTranslation,
    };

    static constexpr std::string_view modelsTabKey = "orvane.ui.modelsTab";

    // Reads the models tab from the defaults store: "text" gives the text
    // tab, anything else or nothing the speech tab.
    explicit SettingsUIState(DefaultsStore& defaults);
    SettingsUIState(const SettingsUIState&) = delete;
    SettingsUIState& operator=(const SettingsUIState&) = delete;

    StateObservers<Field>& observers() { return observers_; }

private:
    // Declared before the fields that notify them.
    DefaultsStore& defaults_;
    StateObservers<Field> observers_;
    Observed<Field, ModelsTab> modelsTab_;

public:
    // Sidebar selection, history and search of the settings window; starts at general.
    SettingsNavigation<SettingsSection> navigation{SettingsSection::general};

    Observed<Field, std::string> newReplacementFrom{observers_, Field::newReplacementFrom, {}};
    Observed<Field, std::string> newReplacementTo{observers_, Field::newReplacementTo, {}};
    Observed<Field, DictionaryFilter> dictionaryFilter{observers_, Field::dictionaryFilter, DictionaryFilter::all()};
    Observed<Field, std::map<Uuid, std::string>> newFormDrafts{observers_, Field::newFormDrafts, {}};
    Observed<Field, std::optional<Uuid>> hoveredDictionaryRow{observers_, Field::hoveredDictionaryRow, {}};
    Observed<Field, std::optional<Uuid>> dictionaryDropTarget{observers_, Field::dictionaryDropTarget, {}};
    Observed<Field, std::optional<Uuid>> selectedModeID{observers_, Field::selectedModeID, {}};
    Observed<Field, std::optional<Uuid>> promptSheetModeID{observers_, Field::promptSheetModeID, {}};
    Observed<Field, std::optional<Uuid>> openExampleID{observers_, Field::openExampleID, {}};
    Observed<Field, std::optional<Uuid>> hoveredExampleID{observers_, Field::hoveredExampleID, {}};

    ModelsTab modelsTab() const { return modelsTab_(); }
    // Stores the tab, and writes its raw value to the defaults store even when
    // it did not change.
    void setModelsTab(ModelsTab tab);

    Observed<Field, std::optional<std::string>> openModelRow{observers_, Field::openModelRow, {}};
    Observed<Field, bool> modelsAdvancedOpen{observers_, Field::modelsAdvancedOpen, false};
    Observed<Field, std::optional<Uuid>> moreOpenModeID{observers_, Field::moreOpenModeID, {}};
    // The mode whose deletion waits for the user's confirmation.
    Observed<Field, std::optional<Uuid>> confirmDeleteModeID{observers_, Field::confirmDeleteModeID, {}};
    Observed<Field, std::optional<std::string>> customModelMenu{observers_, Field::customModelMenu, {}};
    Observed<Field, std::string> customModelProvider{observers_, Field::customModelProvider, {}};
    Observed<Field, std::string> customModelDraft{observers_, Field::customModelDraft, {}};
    Observed<Field, std::string> newRuleHost{observers_, Field::newRuleHost, {}};
    Observed<Field, Uuid> newRuleModeID;
    Observed<Field, std::map<std::string, std::string>> apiKeyDrafts{observers_, Field::apiKeyDrafts, {}};
    Observed<Field, std::map<std::string, std::string>> keyCheckResults{observers_, Field::keyCheckResults, {}};
    // Raised by every save, check and remove of a key account, so that a check
    // that ends late never writes over a newer line; not observed.
    std::map<std::string, std::uint64_t> keyLineGenerations;
    Observed<Field, std::optional<std::string>> recordingHotkeyFor{observers_, Field::recordingHotkeyFor, {}};
    Observed<Field, std::optional<std::string>> importExportMessage{observers_, Field::importExportMessage, {}};
    Observed<Field, bool> showResetConfirm{observers_, Field::showResetConfirm, false};
    Observed<Field, int> micLevelTick{observers_, Field::micLevelTick, 0};
    Observed<Field, int> updatesTick{observers_, Field::updatesTick, 0};
    Observed<Field, std::optional<std::string>> micDragID{observers_, Field::micDragID, {}};
    Observed<Field, double> micDragTranslation{observers_, Field::micDragTranslation, 0.0};
};

} // namespace orvane::ui
