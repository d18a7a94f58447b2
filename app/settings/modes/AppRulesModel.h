#pragma once

// The view-model of the application rules card: the automatic-choice switch,
// the rule rows with their modes, adding a site by its host and a running
// application, and the mode new rules get. Every intent is one read, change
// and store of the settings document. QtCore only.

#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/settings/modes/ModesServices.h"
#include "app/settings/modes/RuleListModel.h"
#include "app/uistate/SettingsUIState.h"
#include "core/settings/SettingsStore.h"

namespace orvane::modes {

class AppRulesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool autoByApp READ autoByApp NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* rules READ rules CONSTANT)
    Q_PROPERTY(bool hasRules READ hasRules NOTIFY changed)
    Q_PROPERTY(QVariantList modeOptions READ modeOptions NOTIFY changed)
    Q_PROPERTY(QString newRuleHost READ newRuleHost NOTIFY changed)
    Q_PROPERTY(bool canAddSite READ canAddSite NOTIFY changed)
    Q_PROPERTY(QString siteHint READ siteHint NOTIFY changed)
    Q_PROPERTY(int newRuleModeIndex READ newRuleModeIndex NOTIFY changed)

public:
    AppRulesModel(SettingsStore& store, ui::SettingsUIState& ui, const ModesServices& services,
        QObject* parent = nullptr);

    bool autoByApp() const;
    QAbstractListModel* rules() { return &rules_; }
    bool hasRules() const;
    // The names of the modes in stored order, for every mode menu of the card.
    QVariantList modeOptions() const;
    QString newRuleHost() const;
    bool canAddSite() const;
    // Why the typed site would not be added; empty while it would.
    QString siteHint() const;
    int newRuleModeIndex() const;
    // The mode new rules get: the one chosen while it exists, else the active one.
    Uuid newRuleModeID() const;

    Q_INVOKABLE void setAutoByApp(bool on);
    Q_INVOKABLE void setNewRuleHost(const QString& text);
    // Adds a site rule from the typed text; returns whether one was added.
    Q_INVOKABLE bool addSite();
    // The running applications as {bundleId, name}, asked afresh at each call.
    Q_INVOKABLE QVariantList runningApps() const;
    Q_INVOKABLE void addApp(const QString& bundleID, const QString& name);
    // The rule at a row (id plus occurrence) gets the mode at a position of the list.
    Q_INVOKABLE void setRuleMode(const QString& ruleID, int occurrence, int modeIndex);
    Q_INVOKABLE void removeRule(const QString& ruleID);
    Q_INVOKABLE void pickNewRuleMode(int modeIndex);

    // Reads the document and the window state again.
    void refresh();

signals:
    void changed();

private:
    SettingsStore& store_;
    ui::SettingsUIState& ui_;
    const ModesServices& services_;
    RuleListModel rules_;
};

} // namespace orvane::modes
