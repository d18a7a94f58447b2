#pragma once

// The content of the settings window: its view-model and QML in a widget
// for the window manager. Every page registered in the build is there.

#include <QWidget>
#include <memory>

#include "app/settings/pages/PageRegistry.h"

namespace orvane {
class AppModel;
}

namespace orvane::settings {

// The pages of every page folder in the build.
const PageRegistry& builtInPages();

// Made each time the window opens; the view-model and its pages go with it.
// `pages` outlives the content.
std::unique_ptr<QWidget> makeSettingsWindowContent(AppModel& app, const PageRegistry& pages = builtInPages());

} // namespace orvane::settings
