#include "settings/Replacement.h"

#include "settings/StoredJson.h"

namespace orvane {

json::Value Replacement::toJson() const
{
    return json::Value{
        {"id", StoredJson::fromUuid(id)},
        {"from", from},
        {"to", to},
        {"caseSensitive", caseSensitive},
    };
}

Replacement Replacement::fromJson(const json::Value& value)
{
    return Replacement{
        .id = StoredJson::requireUuid(value, "id"),
        .from = json::requireString(value, "from"),
        .to = json::requireString(value, "to"),
        .caseSensitive = json::requireBool(value, "caseSensitive"),
    };
}

} // namespace orvane
