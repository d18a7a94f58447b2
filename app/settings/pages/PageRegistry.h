#pragma once

// Which page each section of the settings window shows: a QML component and
// the factory of its view-model. A page's folder registers itself with one
// line in its CMakeLists.txt (orvane_settings_page); a section nobody
// registered shows the empty page with its title.

#include <QObject>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>

#include "app/uistate/SettingsSection.h"

namespace orvane {
class AppModel;
struct AppEnvironment;
} // namespace orvane

namespace orvane::settings {

// What a page's view-model may use. Everything outlives the settings window.
struct PageServices {
    // The settings store (app.settingsStore()), the windows' state (app.ui()),
    // hotkeys, permissions, models, history, health.
    AppModel& app;
    // The platform's services: audio devices, autostart, keychain, defaults, scheduler.
    const AppEnvironment& environment;
};

struct PageEntry {
    // The page's QML file, "qrc:/qt/qml/<module URI>/<File>.qml"; its root has
    // `required property var viewModel`.
    QUrl component;
    // Makes the page's view-model when the section is first shown in an open
    // window; it lives until the window closes.
    std::function<std::unique_ptr<QObject>(PageServices&)> makeViewModel;
};

class PageRegistry {
public:
    // A second registration of a section replaces the first.
    void add(ui::SettingsSection section, PageEntry entry);
    // The section's page; nullptr when nobody registered one.
    const PageEntry* find(ui::SettingsSection section) const;

private:
    std::map<ui::SettingsSection, PageEntry> entries_;
};

// Calls the registration function of every page of the build (generated,
// in the library orvane_settings_registered_pages).
void registerAllPages(PageRegistry& registry);

} // namespace orvane::settings
