/*
 * Builds the instruction-sheet picture for a snapshot run. It picks the e-mail mode when the
 * settings have it, else the clean mode, opens that mode's last example through the shared
 * settings UI state, and hosts a prompt-sheet view-model in a QML page. The opened example stays
 * set in the shared state, so the caller clears it after the shot.
 */
#include "app/snapshots/SnapshotWindows.h"

#include <QUrl>

#include "app/settings/modes/PromptSheetModel.h"
#include "app/shell/AppModel.h"
#include "kit/quickhost/QuickContent.h"

namespace orvane::SnapshotWindows {

namespace {

// The e-mail mode when the settings have it, else the clean mode.
const Mode& sheetMode(const AppSettings& settings)
{
    for (const Mode& mode : settings.modes.list)
        if (mode.id == Mode::emailID())
            return mode;
    return Mode::clean();
}

} // namespace

std::unique_ptr<QWidget> promptSheet(AppModel& app)
{
    const Mode mode = sheetMode(app.currentSettings());
    auto& ui = app.ui().settings;
    // With no examples, or an empty list, no example is opened; otherwise the last example's id
    // is.
    ui.openExampleID.set(mode.examples && !mode.examples->empty() ? std::optional(mode.examples->back().id)
                                                                  : std::nullopt);
    auto sheet = std::make_unique<modes::PromptSheetModel>(app.settingsStore(), ui, mode.id);
    kit::QuickContent content = kit::makeQuickContent(QUrl(QStringLiteral("qrc:/qt/qml/OrvaneSnapshots/PromptSheetPicture.qml")),
        {{QStringLiteral("sheet"), QVariant::fromValue(static_cast<QObject*>(sheet.get()))}});
    // A QML error yields nullptr, which the run records as a picture not written; the view-model
    // is still held by the unique_ptr and freed here.
    if (!content.errors.isEmpty())
        return nullptr;
    // The widget owns the sheet's view-model from here on.
    sheet.release()->setParent(content.widget.get());
    return std::move(content.widget);
}

} // namespace orvane::SnapshotWindows
