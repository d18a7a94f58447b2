#pragma once

// The reads and writes of the dictionary page: the selected filter as the
// page resolves it, which entries it lists and the counts of the group list,
// the new-entry row, the groups, the learning switch, and applying an
// imported text or writing the exported one. Each change of the dictionary is
// one write of the settings document. Main thread only.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/uistate/DictionaryFilter.h"
#include "app/uistate/SettingsUIState.h"
#include "core/common/Uuid.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/UserDictionary.h"

namespace orvane::settings {

// The numbers beside the group list's items.
struct DictionaryCounts {
    std::size_t all = 0;
    // Entries without a group id or whose group no longer exists.
    std::size_t ungrouped = 0;
    std::map<Uuid, std::size_t> groups;
    friend bool operator==(const DictionaryCounts&, const DictionaryCounts&) = default;
};

class DictionaryPageEditor {
public:
    static constexpr std::string_view newGroupName = "Новая группа";
    static constexpr std::string_view exportFileName = "orvane-dictionary.txt";

    DictionaryPageEditor(SettingsStore& store, ui::SettingsUIState& ui);

    const UserDictionary& dictionary() const { return store_.settings().text.dictionary; }

    // The stored filter, except that a group that no longer exists reads as all.
    ui::DictionaryFilter filter() const;
    static ui::DictionaryFilter resolved(const ui::DictionaryFilter& stored, const UserDictionary& dictionary);
    static bool visible(
        const DictionaryEntry& entry, const ui::DictionaryFilter& resolved, const std::set<Uuid>& groupIDs);
    static std::set<Uuid> groupIDs(const UserDictionary& dictionary);
    static DictionaryCounts counts(const UserDictionary& dictionary);

    void select(const ui::DictionaryFilter& filter) { ui_.dictionaryFilter.set(filter); }

    // "Добавить" is enabled while the forms field holds more than spaces and tabs.
    bool canAdd() const;
    // Adds one entry from the new-entry fields into the selected group (none
    // for all and ungrouped) and empties both fields. Returns a line for the
    // user when nothing was added for a reason worth telling: a form that
    // cannot be stored (both fields are kept), or every form already in the
    // dictionary (the replacement is kept).
    std::optional<std::string> add();

    // Appends "Новая группа" and selects it.
    void addGroup();
    // Writes the name as typed; refuses one that cannot be stored and returns why.
    std::optional<std::string> renameGroup(const Uuid& groupID, const std::string& name);
    // Deletes the group, keeping its entries; when it was selected, "Без группы" is.
    void removeGroup(const Uuid& groupID);

    void setLearnFromCorrections(bool on);

    // Merges the text into the dictionary (one write) and returns the number of
    // entries it added.
    std::size_t mergeImported(std::string_view text);
    // Writes the export text to the file atomically as UTF-8; throws
    // OrvaneError::storage with the system's description when it cannot.
    void exportTo(const std::filesystem::path& file) const;

    void setMessage(std::optional<std::string> message) { ui_.importExportMessage.set(std::move(message)); }

private:
    SettingsStore& store_;
    ui::SettingsUIState& ui_;
};

} // namespace orvane::settings
