#pragma once

// The contents the snapshots render besides the settings window and the
// guide: the modes page's instruction sheet for the e-mail mode (else the
// clean mode) with its last example open, and the history window.

#include <QWidget>
#include <memory>

namespace orvane {
class AppModel;
}

namespace orvane::SnapshotWindows {

// None when the content cannot be made.
std::unique_ptr<QWidget> promptSheet(AppModel& app);
std::unique_ptr<QWidget> history(AppModel& app);

} // namespace orvane::SnapshotWindows
