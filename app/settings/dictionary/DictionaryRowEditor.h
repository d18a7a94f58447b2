#pragma once

// The reads and writes of one row of the dictionary table: the entry it shows
// (found by id at the moment of each read or write), its forms, replacement
// and group, the text typed into its form field, and the hover and drop marks
// it sets in the settings window's state. Every change of the entry is one
// write of the settings document; a row whose entry is gone writes nothing.
// Main thread only.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/uistate/SettingsUIState.h"
#include "core/common/Uuid.h"
#include "core/settings/DictionaryEntry.h"
#include "core/settings/SettingsStore.h"

namespace orvane::settings {

class DictionaryRowEditor {
public:
    DictionaryRowEditor(SettingsStore& store, ui::SettingsUIState& ui, Uuid entryID);

    // The entry, or an empty one with the row's id when it is gone.
    DictionaryEntry entry() const;
    // Without a replacement that holds more than spaces and tabs.
    bool isHint() const { return !entry().isReplacement(); }

    // Applies the change to the entry in a copy of the settings and stores the
    // copy; false without a write when the entry is gone.
    bool update(const std::function<void(DictionaryEntry&)>& change);
    // Appends each string, trimmed of spaces and tabs, unless blank or already
    // a form of the entry (ignoring case); one write per form. Returns why
    // nothing was appended when one of them cannot be stored.
    std::optional<std::string> append(const std::vector<std::string>& forms);

    // The text typed into the form field ("" when nothing).
    std::string draft() const;
    // Typing: every piece before a "," or ";" is appended at once and the field
    // keeps what follows. A piece that cannot be stored leaves the whole text
    // in the field and returns why.
    std::optional<std::string> setDraft(const std::string& text);
    // Return in the form field: appends the typed text and empties the field,
    // or keeps the text and returns why it cannot be stored.
    std::optional<std::string> commitDraft();
    // Whether the form field shows: the mouse is over the row or it holds text.
    bool showsFormField() const;

    // Ignores an index outside the forms; removing the only form deletes the row.
    void removeForm(int index);
    // Discards the typed text, then deletes every entry with the row's id.
    void remove();
    // Stored as typed; the empty text stores no replacement.
    void setReplacement(const std::string& text);
    // Moves the entry into a group, or out of every group.
    void moveToGroup(const std::optional<Uuid>& groupID);

    // Dropped plain texts: each form payload from another row moves its form
    // here. True only when the dictionary changed; the drop mark is cleared.
    bool drop(const std::vector<std::string>& items);
    void setHovered(bool inside);
    void setDropTargeted(bool inside);

    // Whether a form also occurs elsewhere in the dictionary, given the page's
    // set of lower-cased duplicate forms.
    static bool isDuplicate(const std::string& form, const std::set<std::string>& duplicates);
    // The tooltip of a form's chip.
    std::string chipTooltip(const std::string& form, const std::set<std::string>& duplicates) const;

private:
    void setDraftText(std::optional<std::string> text);

    SettingsStore& store_;
    ui::SettingsUIState& ui_;
    Uuid entryID_;
};

} // namespace orvane::settings
