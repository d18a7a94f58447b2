#pragma once

// The view-model of one language-model menu: its face, its sections (one per
// provider, with the marked chosen model, the "Другие модели" submenu and
// "Другая модель…") and the alert for typing a model id. It stores nothing
// itself: a choice goes to the owner's pick handler. Several menus may be on
// screen; each has its own menu id, and only the one whose id the settings
// window's state holds shows the alert. QtCore only; main thread only.

#include <functional>
#include <string>

#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/uistate/SettingsUIState.h"
#include "core/common/ObserverList.h"

namespace orvane {

class ModelListCache;

namespace settings {

class AIModelMenuModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString menuID READ menuID CONSTANT)
    Q_PROPERTY(QString providerID READ providerID NOTIFY changed)
    Q_PROPERTY(QString model READ model NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // [{providerID, name, allowsCustom, main: [{model, title, on}], others: [...]}]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(bool customOpen READ customOpen NOTIFY changed)
    Q_PROPERTY(QString customTitle READ customTitle NOTIFY changed)
    Q_PROPERTY(QString customDraft READ customDraft WRITE setCustomDraft NOTIFY changed)

public:
    using PickHandler = std::function<void(const std::string& providerID, const std::string& model)>;

    AIModelMenuModel(ModelListCache& lists, ui::SettingsUIState& ui, const QString& menuID, PickHandler onPick,
        QObject* parent = nullptr);
    ~AIModelMenuModel() override;

    // The chosen provider and model, kept up to date by the owner.
    void setChoice(const std::string& providerID, const std::string& model);

    QString menuID() const { return menuID_; }
    QString providerID() const;
    QString model() const;
    QString title() const;
    QVariantList sections() const;
    bool customOpen() const;
    QString customTitle() const;
    QString customDraft() const;
    void setCustomDraft(const QString& text);

    // An item was chosen.
    Q_INVOKABLE void pick(const QString& providerID, const QString& model);
    // "Другая модель…" in a provider's section: opens this menu's alert.
    Q_INVOKABLE void openCustom(const QString& providerID);
    // "Выбрать": picks the typed id, trimmed, unless it is blank; closes the alert.
    Q_INVOKABLE void confirmCustom();
    // "Отмена" or the alert dismissed.
    Q_INVOKABLE void closeCustom();

signals:
    void changed();
    void picked(const QString& providerID, const QString& model);

private:
    ModelListCache& lists_;
    ui::SettingsUIState& ui_;
    QString menuID_;
    PickHandler onPick_;
    std::string providerID_;
    std::string model_;
    ui::StateObservers<ui::SettingsUIState::Field>::Id uiObserver_;
    ObserverList<>::Id listsObserver_;
};

} // namespace settings
} // namespace orvane
