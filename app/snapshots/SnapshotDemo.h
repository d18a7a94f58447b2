#pragma once

// The demonstration data the view snapshots show instead of anything of the
// user's: a settings document with a small dictionary, two microphones and
// two examples for the e-mail mode; four history records; and the ten pill
// states, each as a setup of a fresh overlay model.

#include <functional>
#include <string>
#include <vector>

#include "app/overlay/logic/OverlayModel.h"
#include "core/history/HistoryRecord.h"
#include "core/settings/AppSettings.h"

namespace orvane::SnapshotDemo {

AppSettings settings();
// Dated back from `now` (seconds since 2001-01-01).
std::vector<HistoryRecord> history(double now);

struct PillState {
    std::string name;
    std::function<void(overlay::OverlayModel&)> setup;
};
// "recording", "recording-paused", "recording-text", "recording-focus",
// "transcribing", "processing", "done", "learn", "error", "pending".
const std::vector<PillState>& pillStates();

} // namespace orvane::SnapshotDemo
