#include "app/settings/general/GeneralSettingsModel.h"
#include "app/settings/general/preview/PillPreviewTypes.h"
#include "app/settings/pages/PageRegistry.h"
#include "app/shell/AppModel.h"

namespace orvane::settings {

void registerGeneralPage(PageRegistry& registry)
{
    usePillPreviewTypes();
    registry.add(ui::SettingsSection::general,
        {QUrl(QStringLiteral("qrc:/qt/qml/OrvaneGeneralPage/GeneralPage.qml")), [](PageServices& services) {
             return std::make_unique<GeneralSettingsModel>(services.app.settingsStore(), AppOverridesModel::Services{});
         }});
}

} // namespace orvane::settings
