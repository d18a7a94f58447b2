#pragma once

// The view-model of the modes page: one card per mode in stored order,
// adding a mode, bringing back deleted built-in modes, and the application
// rules card. It listens to the settings store and the settings window's
// state, and tells its cards, the rules card and the sheets to read again
// after every change. QtCore only.

#include <QObject>

#include "app/settings/modes/AppRulesModel.h"
#include "app/settings/modes/ModeListModel.h"
#include "app/settings/modes/ModesServices.h"
#include "app/uistate/SettingsUIState.h"
#include "core/settings/SettingsStore.h"

namespace orvane::modes {

class ModesPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel* modes READ modes CONSTANT)
    Q_PROPERTY(orvane::modes::AppRulesModel* rules READ rules CONSTANT)
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY changed)

public:
    ModesPageModel(SettingsStore& store, ui::SettingsUIState& ui, ModesServices services, QObject* parent = nullptr);
    ~ModesPageModel() override;

    QAbstractListModel* modes() { return &modes_; }
    ModeListModel& modeList() { return modes_; }
    AppRulesModel* rules() { return &rules_; }
    bool canRestore() const;

    // A new raw mode "Новый режим" with the four clean-up steps, appended and opened.
    Q_INVOKABLE void addMode();
    Q_INVOKABLE void restoreBuiltins();
    // The engines' readiness changed: everything is read again.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    SettingsStore& store_;
    ui::SettingsUIState& ui_;
    ModesServices services_;
    ModeListModel modes_;
    AppRulesModel rules_;
    SettingsStore::ObserverId storeObserver_;
    int uiObserver_;
    std::function<void()> stopWatchingEngines_;
};

} // namespace orvane::modes
