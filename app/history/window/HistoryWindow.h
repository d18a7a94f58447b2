#pragma once

// The history window's parts that live for the whole process: its view model
// over the root model (the history store, the settings, the window's UI state
// and the dictation controller), the sound output it plays records on, the
// clipboard and the file manager. Each opening of the window gets fresh
// content over them. Main thread only.

#include <QWidget>
#include <memory>

#include "app/history/HistoryViewModel.h"
#include "app/settings/pages/PageRegistry.h"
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
    // The settings window's section "История": the same view over a
    // view-model of its own for each time the section is shown. The page
    // must not outlive this window's parts.
    settings::PageEntry settingsPage();

private:
    class ControllerReprocessing;

    // The view-model of one showing of the history view.
    std::unique_ptr<QObject> makeScreen();

    AppModel& app_;
    std::unique_ptr<ControllerReprocessing> reprocessing_;
    std::unique_ptr<HistoryViewModel> model_;
};

} // namespace orvane::history
