#pragma once

// The history window's parts that live for the whole process: its view model
// over the root model (the history store, the settings, the window's UI state
// and the dictation controller), the sound output it plays records on, the
// clipboard and the file manager. Each opening of the window gets fresh
// content over them. Main thread only.

#include <QWidget>
#include <memory>

#include "app/history/HistoryViewModel.h"
#include "platform/ClipPlayer.h"

namespace orvane {
class AppModel;
}

namespace orvane::history {

class HistoryWindow {
public:
    // `main` is the main thread's scheduler.
    HistoryWindow(AppModel& app, ClipPlayer& player, Scheduler& main);
    ~HistoryWindow();
    HistoryWindow(const HistoryWindow&) = delete;
    HistoryWindow& operator=(const HistoryWindow&) = delete;

    HistoryViewModel& model() { return *model_; }
    // The window's content: the history view over a view-model of its own,
    // which goes with the widget.
    std::unique_ptr<QWidget> makeContent();

private:
    class ControllerReprocessing;

    AppModel& app_;
    std::unique_ptr<ControllerReprocessing> reprocessing_;
    std::unique_ptr<HistoryViewModel> model_;
};

} // namespace orvane::history
