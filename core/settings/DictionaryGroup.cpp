/*
 * Writes a dictionary group as an object holding its id and name, and reads it back through the
 * required-key helpers; the hash covers the same two fields that equality compares.
 */
#include "core/settings/DictionaryGroup.h"

#include "core/common/HashCombine.h"
#include "core/settings/StoredJson.h"

namespace orvane {

json::Value DictionaryGroup::toJson() const
{
    return json::Value{{"id", StoredJson::fromUuid(id)}, {"name", name}};
}

DictionaryGroup DictionaryGroup::fromJson(const json::Value& value)
{
    return DictionaryGroup{
        .id = StoredJson::requireUuid(value, "id"),
        .name = json::requireString(value, "name"),
    };
}

} // namespace orvane

std::size_t std::hash<orvane::DictionaryGroup>::operator()(const orvane::DictionaryGroup& g) const noexcept
{
    std::size_t seed = 0;
    orvane::hashCombine(seed, g.id);
    orvane::hashCombine(seed, g.name);
    return seed;
}
