#pragma once

// The content of the settings window: its view-model and QML in a widget
// for the window manager. Every page registered in the build is there.

#include <QWidget>
#include <memory>

namespace orvane {
class AppModel;
}

namespace orvane::settings {

// Made each time the window opens; the view-model and its pages go with it.
std::unique_ptr<QWidget> makeSettingsWindowContent(AppModel& app);

} // namespace orvane::settings
