/*
 * Maintains the user dictionary, a list of entries each holding spelling forms, an optional
 * replacement and an optional group. From these it derives two outputs: the list of terms offered
 * to recognition and the replacement rules. Adding entries skips forms that are already known
 * after case-folding. Reading accepts the current entries and groups layout, and when the entries
 * cannot be read it falls back to the older layout of terms and replacements; writing always uses
 * the current layout.
 */
#include "core/settings/UserDictionary.h"

#include <algorithm>
#include <map>

#include "core/common/OrvaneError.h"
#include "core/common/TextServices.h"
#include "core/settings/StoredJson.h"

namespace orvane {

namespace {

// A replacement text short and plain enough to help recognition: no address,
// no link, at most three words.
bool isUsableAsTerm(const std::string& text)
{
    // Words are counted at transitions from a space to a non-space, and only the space character
    // separates them: "New York City" counts 3 words and is kept, while "a b c d" counts 4 and is
    // dropped.
    if (text.find('@') != std::string::npos || text.find("://") != std::string::npos)
        return false;
    int words = 0;
    bool inWord = false;
    for (char c : text) {
        if (c == ' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words < 4;
}

// Never throws an OrvaneError. A missing key, a non-array value or any single unreadable element
// all yield an empty list.
template <typename T>
std::vector<T> readListOrEmpty(const json::Value& object, std::string_view key)
{
    const json::Value* list = json::find(object, key);
    if (!list || !list->is_array())
        return {};
    try {
        return StoredJson::asArray(*list, key, [](const json::Value& v) { return T::fromJson(v); });
    } catch (const OrvaneError&) {
        return {};
    }
}

} // namespace

// Plain terms come first and get fresh random ids, so reading the same legacy data twice gives
// them different ids; replacements keep their stored ids.
UserDictionary UserDictionary::fromLegacy(
    const std::vector<std::string>& terms, const std::vector<Replacement>& replacements)
{
    UserDictionary dictionary;
    dictionary.entries.reserve(terms.size() + replacements.size());
    for (const auto& term : terms)
        dictionary.entries.push_back(DictionaryEntry::withPhrase(Uuid::random(), term));
    for (const auto& rule : replacements)
        dictionary.entries.push_back(DictionaryEntry::withPhrase(rule.id, rule.from, rule.to, rule.caseSensitive));
    return dictionary;
}

// Replacement entries contribute their trimmed replacement text when it is usable. Other entries
// put their first clean form in main and the remaining forms in extra, so first forms take
// precedence during deduplication.
std::vector<std::string> UserDictionary::terms() const
{
    std::vector<std::string> main;
    std::vector<std::string> extra;
    for (const auto& entry : entries) {
        if (entry.isReplacement()) {
            std::string text = TextServices::trimmedSpaces(*entry.replacement);
            if (isUsableAsTerm(text))
                main.push_back(std::move(text));
            continue;
        }
        std::vector<std::string> forms = entry.cleanForms();
        if (forms.empty())
            continue;
        main.push_back(std::move(forms.front()));
        std::move(forms.begin() + 1, forms.end(), std::back_inserter(extra));
    }

    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    auto take = [&](std::string& term) {
        // Deduplicates case-folded while keeping the first spelling: "Foo" followed by "foo"
        // yields only "Foo".
        if (seen.insert(TextServices::caseFolded(term)).second)
            out.push_back(std::move(term));
    };
    std::for_each(main.begin(), main.end(), take);
    std::for_each(extra.begin(), extra.end(), take);
    return out;
}

// Produces one rule for each clean form of each replacement entry; all rules from one entry share
// that entry's id and replacement text.
std::vector<Replacement> UserDictionary::replacements() const
{
    std::vector<Replacement> out;
    for (const auto& entry : entries) {
        if (!entry.isReplacement())
            continue;
        for (auto& form : entry.cleanForms())
            out.push_back(Replacement{entry.id, std::move(form), *entry.replacement, entry.caseSensitive});
    }
    return out;
}

// Counts forms lower-cased rather than case-folded, and across all entries, so a form repeated
// within one entry is also reported. The results are the lower-cased forms.
std::set<std::string> UserDictionary::duplicateForms() const
{
    std::map<std::string, int> counts;
    for (const auto& entry : entries)
        for (const auto& form : entry.cleanForms())
            ++counts[TextServices::lowercased(form)];
    std::set<std::string> out;
    for (const auto& [form, count] : counts)
        if (count > 1)
            out.insert(form);
    return out;
}

// Forms are compared case-folded, both against the dictionary and within one
// call: with lower-casing for the one and folding for the other, "ß | SS"
// imported twice added "SS" the second time ("ß" lower-cases to itself but
// folds to "ss"). Folding also finds every form that lower-casing finds.
std::unordered_set<std::string> UserDictionary::knownForms() const
{
    std::unordered_set<std::string> known;
    for (const auto& entry : entries)
        for (const auto& form : entry.cleanForms())
            known.insert(TextServices::caseFolded(form));
    return known;
}

void UserDictionary::add(const std::vector<std::string>& forms, const std::optional<std::string>& replacement,
    const std::optional<Uuid>& groupID)
{
    // Rebuilds the known set on each call; a batch import should use the overload below to avoid
    // rebuilding it per item.
    auto known = knownForms();
    add(forms, replacement, groupID, known);
}

// The caller's known set grows with each accepted form, so one set shared across calls also
// deduplicates within the batch.
void UserDictionary::add(const std::vector<std::string>& forms, const std::optional<std::string>& replacement,
    const std::optional<Uuid>& groupID, std::unordered_set<std::string>& known)
{
    std::vector<std::string> accepted;
    for (const auto& form : forms) {
        std::string clean = TextServices::trimmed(form);
        // Forms that are empty after trimming or already known are skipped: ["Foo", " foo ", ""]
        // adds only "Foo".
        if (clean.empty() || !known.insert(TextServices::caseFolded(clean)).second)
            continue;
        accepted.push_back(std::move(clean));
    }
    if (accepted.empty())
        return;

    // A replacement that is blank after trimming becomes nullopt, so the entry is stored as a
    // plain term.
    std::optional<std::string> cleanReplacement;
    if (replacement) {
        std::string text = TextServices::trimmed(*replacement);
        if (!text.empty())
            cleanReplacement = std::move(text);
    }
    entries.push_back(DictionaryEntry{
        .id = Uuid::random(),
        .forms = std::move(accepted),
        .replacement = std::move(cleanReplacement),
        .caseSensitive = false,
        .groupID = groupID,
    });
}

void UserDictionary::addTerm(const std::string& term)
{
    add({term});
}

void UserDictionary::addPhrase(const std::string& phrase, const std::optional<std::string>& replacement)
{
    add({phrase}, replacement);
}

std::vector<std::string> UserDictionary::splitForms(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // Using <= lets the final piece after the last separator be read: "a, b;;c\n" gives ["a", "b",
    // "c"], and the empty text gives an empty list.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(",;\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string piece = TextServices::trimmedSpaces(text.substr(start, end - start));
        if (!piece.empty())
            out.push_back(std::move(piece));
        start = end + 1;
    }
    return out;
}

void UserDictionary::moveForm(std::string_view form, const Uuid& from, const Uuid& to)
{
    // The method does nothing when the ids are equal, when either entry is missing, or when the
    // source lacks the form.
    if (from == to)
        return;
    auto byID = [this](const Uuid& id) {
        return std::find_if(entries.begin(), entries.end(), [&](const DictionaryEntry& e) { return e.id == id; });
    };
    auto source = byID(from);
    auto target = byID(to);
    if (source == entries.end() || target == entries.end())
        return;

    std::string folded = TextServices::caseFolded(form);
    auto sameForm = [&](const std::string& f) { return TextServices::caseFolded(f) == folded; };
    auto found = std::find_if(source->forms.begin(), source->forms.end(), sameForm);
    if (found == source->forms.end())
        return;

    // The form is moved out before erase, because erase invalidates found. When the target already
    // holds the form, the form is simply removed from the source.
    std::string moving = std::move(*found);
    source->forms.erase(found);
    if (std::none_of(target->forms.begin(), target->forms.end(), sameForm))
        target->forms.push_back(std::move(moving));
    // The source entry is deleted once it has no clean forms left; target is not used after this
    // point.
    if (source->cleanForms().empty())
        entries.erase(source);
}

void UserDictionary::removeGroup(const Uuid& groupID)
{
    // Entries in the removed group are kept but lose their group.
    std::erase_if(groups, [&](const DictionaryGroup& g) { return g.id == groupID; });
    for (auto& entry : entries)
        if (entry.groupID == groupID)
            entry.groupID.reset();
}

// Legacy keys are never written, so reading and then saving a document converts it to the current
// layout.
json::Value UserDictionary::toJson() const
{
    json::Value entryList = json::Value::array();
    for (const auto& entry : entries)
        entryList.push_back(entry.toJson());
    json::Value groupList = json::Value::array();
    for (const auto& group : groups)
        groupList.push_back(group.toJson());
    return json::Value{{"entries", std::move(entryList)}, {"groups", std::move(groupList)}};
}

UserDictionary UserDictionary::fromJson(const json::Value& value)
{
    const json::Value* entries = json::find(value, "entries"); // throws unless an object
    if (entries) {
        // Every entry must be readable, while groups are read tolerantly. When any entry fails,
        // the whole current layout is abandoned and the legacy keys are tried; with no legacy keys
        // either, the result is an empty dictionary.
        try {
            UserDictionary dictionary;
            dictionary.entries = StoredJson::asArray(*entries, "entries", DictionaryEntry::fromJson);
            dictionary.groups = readListOrEmpty<DictionaryGroup>(value, "groups");
            return dictionary;
        } catch (const OrvaneError&) {
            // An unreadable list of entries: the older layout may still be there.
        }
    }
    std::vector<std::string> terms;
    // An unreadable terms list is treated as empty, and the replacements are still read.
    if (const json::Value* list = json::find(value, "terms")) {
        try {
            terms = json::asStringArray(*list, "terms");
        } catch (const OrvaneError&) {
        }
    }
    return fromLegacy(terms, readListOrEmpty<Replacement>(value, "replacements"));
}

} // namespace orvane
