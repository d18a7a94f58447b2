#include "settings/DictionaryGroup.h"

#include "settings/StoredJson.h"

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
