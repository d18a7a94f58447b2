/*
 * Carries out the dictionary page's reads and writes against the settings store and the page's UI
 * state. Each write copies the whole settings document, edits the copy and hands it back with one
 * set call. The static helpers take the dictionary as an argument, so the group list can compute
 * the resolved filter, visibility and counts for whatever dictionary it is given.
 */
#include "app/settings/dictionary/DictionaryPageEditor.h"

#include <algorithm>

#include "app/settings/dictionary/DictionaryFile.h"
#include "app/settings/dictionary/DictionaryInput.h"

namespace orvane::settings {

using ui::DictionaryFilter;

DictionaryPageEditor::DictionaryPageEditor(SettingsStore& store, ui::SettingsUIState& ui)
    : store_(store)
    , ui_(ui)
{
}

DictionaryFilter DictionaryPageEditor::filter() const
{
    return resolved(ui_.dictionaryFilter(), dictionary());
}

DictionaryFilter DictionaryPageEditor::resolved(const DictionaryFilter& stored, const UserDictionary& dictionary)
{
    // Only a group filter can go stale; all and ungrouped resolve to themselves.
    if (stored.kind() != DictionaryFilter::Kind::group)
        return stored;
    const auto& groups = dictionary.groups;
    const bool exists
        = std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return g.id == *stored.groupID(); });
    return exists ? stored : DictionaryFilter::all();
}

bool DictionaryPageEditor::visible(
    const DictionaryEntry& entry, const DictionaryFilter& resolved, const std::set<Uuid>& groupIDs)
{
    switch (resolved.kind()) {
    case DictionaryFilter::Kind::all: return true;
    case DictionaryFilter::Kind::group: return entry.groupID == resolved.groupID();
    // Entries whose group was deleted count as ungrouped here, just as they do in counts.
    case DictionaryFilter::Kind::ungrouped: return !entry.groupID || !groupIDs.contains(*entry.groupID);
    }
    return true;
}

std::set<Uuid> DictionaryPageEditor::groupIDs(const UserDictionary& dictionary)
{
    std::set<Uuid> ids;
    for (const auto& group : dictionary.groups)
        ids.insert(group.id);
    return ids;
}

DictionaryCounts DictionaryPageEditor::counts(const UserDictionary& dictionary)
{
    DictionaryCounts counts;
    const auto ids = groupIDs(dictionary);
    // Every group starts at zero, so an empty group still has a key and a count of 0.
    for (const auto& id : ids)
        counts.groups[id] = 0;
    for (const auto& entry : dictionary.entries) {
        ++counts.all;
        // With groups A and B, and entries in A, in a deleted group C and in none: all is 3, A is
        // 1, B is 0 and ungrouped is 2.
        if (entry.groupID && ids.contains(*entry.groupID))
            ++counts.groups[*entry.groupID];
        else
            ++counts.ungrouped;
    }
    return counts;
}

bool DictionaryPageEditor::canAdd() const
{
    return !DictionaryInput::trimmedSpacesAndTabs(ui_.newReplacementFrom()).empty();
}

std::optional<std::string> DictionaryPageEditor::add()
{
    const auto forms = UserDictionary::splitForms(ui_.newReplacementFrom());
    // A refused form returns before any write or field change, so both fields keep what the user
    // typed.
    if (auto problem = DictionaryInput::formsProblem(forms))
        return problem;

    const auto selected = filter();
    // Only a group filter files the new entry in a group; all and ungrouped add it without one.
    const auto group = selected.kind() == DictionaryFilter::Kind::group ? selected.groupID() : std::nullopt;
    AppSettings copy = store_.settings();
    const auto before = copy.text.dictionary.entries.size();
    copy.text.dictionary.add(forms, ui_.newReplacementTo(), group);
    // The dictionary's add can add nothing, for example when every form is already stored. A grown
    // entry count is the only sign of an addition.
    const bool added = copy.text.dictionary.entries.size() > before;
    store_.set(std::move(copy));

    // Past the check, the forms field is always emptied. The replacement field is kept only when
    // nonempty forms were all duplicates, so the user can type other forms for it.
    ui_.newReplacementFrom.set({});
    if (!added && !forms.empty())
        return "Уже есть в словаре — ничего не добавлено";
    ui_.newReplacementTo.set({});
    return std::nullopt;
}

void DictionaryPageEditor::addGroup()
{
    const auto id = Uuid::random();
    AppSettings copy = store_.settings();
    copy.text.dictionary.groups.push_back(DictionaryGroup{id, std::string(newGroupName)});
    store_.set(std::move(copy));
    // The group is selected after the write, so resolving the filter finds it.
    ui_.dictionaryFilter.set(DictionaryFilter::group(id));
}

std::optional<std::string> DictionaryPageEditor::renameGroup(const Uuid& groupID, const std::string& name)
{
    if (auto problem = DictionaryInput::groupNameProblem(name))
        return problem;
    AppSettings copy = store_.settings();
    auto& groups = copy.text.dictionary.groups;
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.id == groupID; });
    // Renaming a group that no longer exists does nothing and reports no problem.
    if (found == groups.end())
        return std::nullopt;
    found->name = name;
    store_.set(std::move(copy));
    return std::nullopt;
}

void DictionaryPageEditor::removeGroup(const Uuid& groupID)
{
    AppSettings copy = store_.settings();
    copy.text.dictionary.removeGroup(groupID);
    store_.set(std::move(copy));
    // This compares the stored filter, so the switch to ungrouped happens only when that group was
    // the explicit selection.
    if (ui_.dictionaryFilter() == DictionaryFilter::group(groupID))
        ui_.dictionaryFilter.set(DictionaryFilter::ungrouped());
}

void DictionaryPageEditor::setLearnFromCorrections(bool on)
{
    store_.update([&](AppSettings& settings) { settings.text.learnFromCorrections = on; });
}

std::size_t DictionaryPageEditor::mergeImported(std::string_view text)
{
    AppSettings copy = store_.settings();
    const auto before = copy.text.dictionary.entries.size();
    copy.text.dictionary.merge(text);
    // This is the growth in entry count, read before the store takes the copy.
    const auto added = copy.text.dictionary.entries.size() - before;
    store_.set(std::move(copy));
    return added;
}

void DictionaryPageEditor::exportTo(const std::filesystem::path& file) const
{
    // Errors from DictionaryFile::write propagate to the caller.
    DictionaryFile::write(file, dictionary().exportText());
}

} // namespace orvane::settings
