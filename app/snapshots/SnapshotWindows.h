#pragma once

// What the snapshots render besides the settings window, the guide and the
// history window: the modes page's instruction sheet for the e-mail mode
// (else the clean mode) with its last example open.

#include <QWidget>
#include <memory>

#include "platform/ClipPlayer.h"

namespace orvane {
class AppModel;
}

namespace orvane::SnapshotWindows {

// None when the content cannot be made.
std::unique_ptr<QWidget> promptSheet(AppModel& app);

// Plays nothing: the history window's player in a snapshot run.
class SilentPlayer final : public ClipPlayer {
public:
    void play(std::vector<float>, double) override { }
    void stop() override { }
};

} // namespace orvane::SnapshotWindows
