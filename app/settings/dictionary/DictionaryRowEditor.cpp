/*
 * Edits one dictionary entry, found by id, through the settings store, and keeps the row's typed
 * text, hover mark and drop mark in the window's state. Every read goes through entry(), which
 * searches the stored entries afresh, and every write goes through update(), which copies the
 * whole settings, changes the matching entry and stores the copy. Typing flows from setDraft to
 * append to update, and the leftover text is kept in the per-entry draft map. commitDraft sends
 * the whole draft through append and then empties it.
 */
#include "app/settings/dictionary/DictionaryRowEditor.h"

#include <algorithm>

#include "app/settings/dictionary/DictionaryInput.h"
#include "app/settings/dictionary/FormPayload.h"
#include "core/common/TextServices.h"

namespace orvane::settings {

DictionaryRowEditor::DictionaryRowEditor(SettingsStore& store, ui::SettingsUIState& ui, Uuid entryID)
    : store_(store)
    , ui_(ui)
    , entryID_(entryID)
{
}

// Each call searches the stored entries linearly and returns a copy of the match.
DictionaryEntry DictionaryRowEditor::entry() const
{
    const auto& entries = store_.settings().text.dictionary.entries;
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == entryID_; });
    if (found != entries.end())
        return *found;
    // The fallback keeps the row's id so callers can still compare ids. Its forms are empty, so
    // removeForm on a gone entry does nothing.
    DictionaryEntry empty;
    empty.id = entryID_;
    return empty;
}

bool DictionaryRowEditor::update(const std::function<void(DictionaryEntry&)>& change)
{
    // The whole settings document is copied, so the store receives one complete new value per
    // change.
    AppSettings copy = store_.settings();
    auto& entries = copy.text.dictionary.entries;
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == entryID_; });
    // Nothing is written when the entry was removed meanwhile, so a stale row cannot recreate it.
    if (found == entries.end())
        return false;
    change(*found);
    store_.set(std::move(copy));
    return true;
}

std::optional<std::string> DictionaryRowEditor::append(const std::vector<std::string>& forms)
{
    // Blank pieces are dropped before validation, so {" ", "x"} is judged as {"x"}.
    std::vector<std::string> trimmed;
    for (const auto& form : forms)
        if (auto clean = DictionaryInput::trimmedSpacesAndTabs(form); !clean.empty())
            trimmed.push_back(std::move(clean));
    // The whole batch is validated first: one refused form stops all of them from being appended.
    if (auto problem = DictionaryInput::formsProblem(trimmed))
        return problem;
    for (const auto& form : trimmed) {
        const auto key = TextServices::caseFolded(form);
        // The entry is read again on every pass, so a later form equal to one appended earlier in
        // the same call is skipped: {"Cat", "cat"} stores only "Cat".
        const auto known = entry().forms;
        if (std::any_of(known.begin(), known.end(), [&](const auto& f) { return TextServices::caseFolded(f) == key; }))
            continue;
        // There is one store write per new form. If the entry has vanished, update writes nothing
        // and the call still returns no problem.
        update([&](DictionaryEntry& e) { e.forms.push_back(form); });
    }
    return std::nullopt;
}

std::string DictionaryRowEditor::draft() const
{
    const auto& drafts = ui_.newFormDrafts();
    const auto found = drafts.find(entryID_);
    return found == drafts.end() ? std::string() : found->second;
}

// The draft map is copied, changed and set back whole. nullopt removes the entry's key rather than
// storing an empty string.
void DictionaryRowEditor::setDraftText(std::optional<std::string> text)
{
    auto drafts = ui_.newFormDrafts();
    if (text)
        drafts[entryID_] = std::move(*text);
    else
        drafts.erase(entryID_);
    ui_.newFormDrafts.set(std::move(drafts));
}

std::optional<std::string> DictionaryRowEditor::setDraft(const std::string& text)
{
    auto split = DictionaryInput::splitDraft(text);
    // With no separator typed yet, the text is only remembered.
    if (split.committed.empty()) {
        setDraftText(text);
        return std::nullopt;
    }
    if (auto problem = append(split.committed)) {
        // When a piece is refused, the full text, separators included, stays in the field.
        setDraftText(text);
        return problem;
    }
    setDraftText(std::move(split.rest));
    return std::nullopt;
}

std::optional<std::string> DictionaryRowEditor::commitDraft()
{
    // The whole draft is passed to append as a single form.
    if (auto problem = append({draft()}))
        return problem;
    setDraftText(std::nullopt);
    return std::nullopt;
}

bool DictionaryRowEditor::showsFormField() const
{
    return ui_.hoveredDictionaryRow() == entryID_ || !draft().empty();
}

void DictionaryRowEditor::removeForm(int index)
{
    const auto count = static_cast<int>(entry().forms.size());
    if (index < 0 || index >= count)
        return;
    // Removing the last form deletes the whole entry, which also discards its draft.
    if (count == 1) {
        remove();
        return;
    }
    update([&](DictionaryEntry& e) { e.forms.erase(e.forms.begin() + index); });
}

void DictionaryRowEditor::remove()
{
    // The draft is cleared first, so no typed text stays keyed to the removed id.
    setDraftText(std::nullopt);
    AppSettings copy = store_.settings();
    std::erase_if(copy.text.dictionary.entries, [&](const auto& e) { return e.id == entryID_; });
    store_.set(std::move(copy));
}

void DictionaryRowEditor::setReplacement(const std::string& text)
{
    // Only the fully empty string clears the replacement; a replacement of only spaces is stored
    // as typed.
    update([&](DictionaryEntry& e) { e.replacement = text.empty() ? std::nullopt : std::optional<std::string>(text); });
}

void DictionaryRowEditor::moveToGroup(const std::optional<Uuid>& groupID)
{
    update([&](DictionaryEntry& e) { e.groupID = groupID; });
}

bool DictionaryRowEditor::drop(const std::vector<std::string>& items)
{
    bool moved = false;
    for (const auto& item : items) {
        const auto payload = FormPayload::parse(item);
        // Payloads that do not parse, or that come from this same row, are skipped.
        if (!payload || payload->entryID == entryID_)
            continue;
        AppSettings copy = store_.settings();
        copy.text.dictionary.moveForm(payload->form, payload->entryID, entryID_);
        // moveForm may leave the dictionary unchanged. Comparing first avoids a write and keeps
        // the result false.
        if (copy.text.dictionary == store_.settings().text.dictionary)
            continue;
        store_.set(std::move(copy));
        moved = true;
    }
    // The drop mark is cleared whether or not anything moved.
    ui_.dictionaryDropTarget.set(std::nullopt);
    return moved;
}

void DictionaryRowEditor::setHovered(bool inside)
{
    // Entering always takes the hover. Leaving clears it only if this row still holds it, so a
    // leave arriving after the next row's enter keeps that row's mark.
    if (inside)
        ui_.hoveredDictionaryRow.set(entryID_);
    else if (ui_.hoveredDictionaryRow() == entryID_)
        ui_.hoveredDictionaryRow.set(std::nullopt);
}

void DictionaryRowEditor::setDropTargeted(bool inside)
{
    if (inside)
        ui_.dictionaryDropTarget.set(entryID_);
    else if (ui_.dictionaryDropTarget() == entryID_)
        ui_.dictionaryDropTarget.set(std::nullopt);
}

bool DictionaryRowEditor::isDuplicate(const std::string& form, const std::set<std::string>& duplicates)
{
    // The form is trimmed and lower-cased to match the keys of the page's duplicate set.
    return duplicates.contains(TextServices::lowercased(DictionaryInput::trimmedSpacesAndTabs(form)));
}

std::string DictionaryRowEditor::chipTooltip(const std::string& form, const std::set<std::string>& duplicates) const
{
    if (isDuplicate(form, duplicates))
        return "Это слово есть ещё в одной строке — сработает только одна из них";
    // The duplicate warning takes precedence. Otherwise the text depends on whether the entry is a
    // hint or a replacement.
    const auto e = entry();
    if (!e.isReplacement())
        return "Подсказка написания";
    return "Заменяется на «" + e.replacement.value_or("") + "»";
}

} // namespace orvane::settings
