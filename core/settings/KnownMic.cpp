/*
 * Converts a known microphone to and from its stored JSON object and hashes it. A non-finite
 * lastSeen is stored as MicPriority::distantPast, so the value always reads back as an ordinary
 * number.
 */
#include "core/settings/KnownMic.h"

#include "core/common/HashCombine.h"
#include "core/settings/MicPriority.h"

namespace orvane {

json::Value KnownMic::toJson() const
{
    return json::Value{
        {"id", id},
        {"name", name},
        {"isBluetooth", isBluetooth},
        {"lastSeen", json::finiteOr(lastSeen, MicPriority::distantPast, "audio.micPriority.lastSeen")},
    };
}

KnownMic KnownMic::fromJson(const json::Value& value)
{
    return KnownMic{
        .id = json::requireString(value, "id"),
        .name = json::requireString(value, "name"),
        .isBluetooth = json::requireBool(value, "isBluetooth"),
        .lastSeen = json::requireNumber(value, "lastSeen"),
    };
}

} // namespace orvane

// Folds in every field that the defaulted operator== compares, so mics that compare equal get
// equal hashes.
std::size_t std::hash<orvane::KnownMic>::operator()(const orvane::KnownMic& m) const noexcept
{
    std::size_t seed = 0;
    orvane::hashCombine(seed, m.id);
    orvane::hashCombine(seed, m.name);
    orvane::hashCombine(seed, m.isBluetooth);
    orvane::hashCombine(seed, m.lastSeen);
    return seed;
}
