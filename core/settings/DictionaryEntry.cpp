/*
 * Builds, reads and writes user dictionary entries, and hashes them over the same fields that the
 * defaulted equality compares. Reading accepts the older single-phrase layout, and writing adds
 * the main form as "phrase" so that layout can still be read.
 */
#include "core/settings/DictionaryEntry.h"

#include "core/common/HashCombine.h"
#include "core/common/TextServices.h"
#include "core/settings/StoredJson.h"

namespace orvane {

DictionaryEntry DictionaryEntry::withPhrase(Uuid id, std::string phrase, std::optional<std::string> replacement,
    bool caseSensitive, std::optional<Uuid> groupID)
{
    return DictionaryEntry{
        .id = id,
        .forms = {std::move(phrase)},
        .replacement = std::move(replacement),
        .caseSensitive = caseSensitive,
        .groupID = groupID,
    };
}

std::string DictionaryEntry::phrase() const
{
    return forms.empty() ? std::string() : forms.front();
}

std::vector<std::string> DictionaryEntry::cleanForms() const
{
    std::vector<std::string> out;
    out.reserve(forms.size());
    for (const auto& form : forms) {
        // Each form is trimmed on its own, and one holding only white space is dropped: {" A ", "
        // "} gives {"A"}.
        std::string clean = TextServices::trimmed(form);
        if (!clean.empty())
            out.push_back(std::move(clean));
    }
    return out;
}

bool DictionaryEntry::isReplacement() const
{
    return replacement && !TextServices::trimmedSpaces(*replacement).empty();
}

json::Value DictionaryEntry::toJson() const
{
    json::Value out{
        {"id", StoredJson::fromUuid(id)},
        {"forms", forms},
        {"phrase", phrase()},
    };
    json::setOptional(out, "replacement", replacement);
    out["caseSensitive"] = caseSensitive;
    if (groupID)
        out["groupID"] = StoredJson::fromUuid(*groupID);
    return out;
}

DictionaryEntry DictionaryEntry::fromJson(const json::Value& value)
{
    DictionaryEntry entry;
    const json::Value* id = json::find(value, "id"); // throws unless an object
    // An entry stored without an id gets a fresh random id on every read, so reading the same
    // bytes twice gives entries that are not equal.
    entry.id = id ? StoredJson::asUuid(*id, "id") : Uuid::random();
    if (const json::Value* forms = json::find(value, "forms"))
        entry.forms = json::asStringArray(*forms, "forms");
    else
        entry.forms = {json::optionalString(value, "phrase").value_or("")};
    entry.replacement = json::optionalString(value, "replacement");
    entry.caseSensitive = json::optionalBool(value, "caseSensitive").value_or(false);
    entry.groupID = StoredJson::optionalUuid(value, "groupID");
    return entry;
}

} // namespace orvane

// Hashes every field that equality compares, so equal entries hash equally.
std::size_t std::hash<orvane::DictionaryEntry>::operator()(const orvane::DictionaryEntry& e) const noexcept
{
    std::size_t seed = 0;
    orvane::hashCombine(seed, e.id);
    orvane::hashCombine(seed, e.forms);
    orvane::hashCombine(seed, e.replacement);
    orvane::hashCombine(seed, e.caseSensitive);
    orvane::hashCombine(seed, e.groupID);
    return seed;
}
