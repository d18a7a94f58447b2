#pragma once

// Crash-repair records of the audio effects in the defaults store: a change
// to the system's audio is written down before it is made and removed once
// it was undone, so that the next start can undo what a crash left behind.
// A record is the object {"uid": String, "value": Number}.

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class DefaultsStore;

namespace SavedDeviceState {

inline constexpr std::string_view savedInputVolumeKey = "orvane.savedInputVolume";
inline constexpr std::string_view duckedOutputVolumeKey = "orvane.duckedOutputVolume";
inline constexpr std::string_view mutedOutputKey = "orvane.mutedOutput";

struct Record {
    std::string uid;
    double value = 0;
    friend bool operator==(const Record&, const Record&) = default;
};

// Replaces what the key held; false when the store could not write its file.
bool save(DefaultsStore& store, std::string_view key, const std::string& uid, double value);
// The record under `key`: needs "uid" as a string and "value" (or, in the
// older form, "volume") as a number; none otherwise.
std::optional<Record> load(const DefaultsStore& store, std::string_view key);
void remove(DefaultsStore& store, std::string_view key);

// A volume as a whole percentage for the log: 0.8 gives 80.
int percent(double volume);

} // namespace SavedDeviceState
} // namespace orvane
