/*
 * Records are JSON objects written and read through DefaultsStore. load accepts the older "volume"
 * field when "value" is absent and rejects a record whose fields have the wrong type.
 */
#include "platform/audio/SavedDeviceState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/DefaultsStore.h"

namespace orvane::SavedDeviceState {

bool save(DefaultsStore& store, std::string_view key, const std::string& uid, double value)
{
    json::Value record = json::Value::object();
    record["uid"] = uid;
    record["value"] = value;
    return store.set(key, std::move(record));
}

std::optional<Record> load(const DefaultsStore& store, std::string_view key)
{
    auto value = store.value(key);
    if (!value || !value->is_object())
        return std::nullopt;
    auto uid = value->find("uid");
    if (uid == value->end() || !uid->is_string())
        return std::nullopt;
    auto number = value->find("value");
    // Falls back to the older name only when "value" is absent; a "value" that is not a number
    // fails without trying "volume".
    if (number == value->end())
        number = value->find("volume");
    if (number == value->end() || !number->is_number())
        return std::nullopt;
    return Record{uid->get<std::string>(), number->get<double>()};
}

void remove(DefaultsStore& store, std::string_view key)
{
    store.remove(key);
}

int percent(double volume)
{
    // Truncated, after absorbing the float error that would turn 0.57 into 56;
    // a stored value beyond what an int holds is limited first.
    if (std::isnan(volume))
        return 0;
    // Example: 0.8 gives about 80.0001, which truncates to 80.
    const double whole = std::trunc(volume * 100 + 1e-4);
    return static_cast<int>(std::clamp(
        whole, static_cast<double>(std::numeric_limits<int>::min()), static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace orvane::SavedDeviceState
