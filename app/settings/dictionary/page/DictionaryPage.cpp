// The dictionary section of the settings window: its view-model over the
// settings store and the window's state, with Qt's file dialogs.

#include "app/settings/dictionary/DictionaryPageModel.h"
#include "app/settings/dictionary/page/QtDictionaryFileDialogs.h"
#include "app/settings/pages/PageRegistry.h"
#include "app/shell/AppModel.h"

namespace orvane::settings {

void registerDictionaryPage(PageRegistry& registry)
{
    registry.add(ui::SettingsSection::dictionary,
        {QUrl(QStringLiteral("qrc:/qt/qml/OrvaneDictionaryPage/DictionaryPage.qml")), [](PageServices& services) {
             return std::make_unique<DictionaryPageModel>(
                 services.app.settingsStore(), services.app.ui().settings, std::make_unique<QtDictionaryFileDialogs>());
         }});
}

} // namespace orvane::settings
