#pragma once

// The view-model of one API-key field: a masked draft, the save, check and
// trash buttons that fit the key's state, the "Где взять" link and the result
// line. Everything lives per key account in the settings window's state, so
// two fields of one account show the same. QtCore only; main thread only.

#include <QObject>
#include <QString>

#include "app/settings/models/KeyChecks.h"
#include "app/uistate/SettingsUIState.h"

namespace orvane::settings {

class APIKeyFieldModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString providerID READ providerID CONSTANT)
    Q_PROPERTY(QString keyAccount READ keyAccount NOTIFY changed)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY changed)
    Q_PROPERTY(bool keyStored READ keyStored NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString keyURL READ keyURL CONSTANT)
    Q_PROPERTY(QString result READ result NOTIFY changed)
    Q_PROPERTY(bool resultIsSuccess READ resultIsSuccess NOTIFY changed)

public:
    // `keyURL` is shown as a link only when it is a valid web address.
    APIKeyFieldModel(KeyChecks& checks, ui::SettingsUIState& ui, const QString& providerID, const QString& keyURL,
        QObject* parent = nullptr);
    ~APIKeyFieldModel() override;

    QString providerID() const { return providerID_; }
    QString keyAccount() const;
    QString draft() const;
    void setDraft(const QString& text);
    bool keyStored() const;
    QString placeholder() const;
    // The draft trimmed is not empty.
    bool canSave() const;
    QString keyURL() const { return keyURL_; }
    QString result() const;
    bool resultIsSuccess() const;

    Q_INVOKABLE void save();
    Q_INVOKABLE void check();
    Q_INVOKABLE void remove();
    // Return in the field: saves when there is something to save.
    Q_INVOKABLE void submit();

signals:
    void changed();

private:
    KeyChecks& checks_;
    ui::SettingsUIState& ui_;
    std::string id_;
    QString providerID_;
    QString keyURL_;
    ui::StateObservers<ui::SettingsUIState::Field>::Id observer_;
};

} // namespace orvane::settings
