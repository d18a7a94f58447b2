/*
 * Stores a replacement rule as a JSON object, with its id written through StoredJson. It reads the
 * rule back with every key required, and hashes all four fields so that rules equal under the
 * defaulted == hash alike.
 */
#include "core/settings/Replacement.h"

#include "core/common/HashCombine.h"
#include "core/settings/StoredJson.h"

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
    // A missing or mistyped key fails the whole read; no field falls back to its default value.
    return Replacement{
        .id = StoredJson::requireUuid(value, "id"),
        .from = json::requireString(value, "from"),
        .to = json::requireString(value, "to"),
        .caseSensitive = json::requireBool(value, "caseSensitive"),
    };
}

} // namespace orvane

std::size_t std::hash<orvane::Replacement>::operator()(const orvane::Replacement& r) const noexcept
{
    std::size_t seed = 0;
    orvane::hashCombine(seed, r.id);
    orvane::hashCombine(seed, r.from);
    orvane::hashCombine(seed, r.to);
    orvane::hashCombine(seed, r.caseSensitive);
    return seed;
}
