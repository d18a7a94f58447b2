/*
 * Declares the models page view-model that QML binds to. Services carries the external objects,
 * and the model owns the key validator, key checks, an LLMFactory and the shared ModelsPageContext
 * that it passes to each row. Every readable property notifies through the single changed signal,
 * so any refresh re-reads them all. The row lists and option lists are fixed at construction and
 * marked CONSTANT.
 */
#pragma once

// The view-model of the "Модели" page: its two tabs (speech engines and
// language-model providers), the defaults at the top of each, the rows, the
// switches and the advanced section. Every control writes straight into the
// settings store, the model manager, the model-list cache or the settings
// window's state. QtCore only; main thread only.

#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/settings/models/AIModelMenuModel.h"
#include "app/settings/models/KeyChecks.h"
#include "app/settings/models/KeyValidator.h"
#include "app/settings/models/ModelsPageContext.h"
#include "app/settings/models/ProviderRowModel.h"
#include "app/settings/models/SpeechEngineRowModel.h"
#include "core/settings/SettingsStore.h"
#include "engines/services/LLMFactory.h"

namespace orvane::settings {

class ModelsPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY changed)
    Q_PROPERTY(bool advancedOpen READ advancedOpen NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    // Each picker: its closed label, its options [{value, title}], the current value.
    Q_PROPERTY(QString defaultEngineTitle READ defaultEngineTitle NOTIFY changed)
    Q_PROPERTY(QVariantList defaultEngineOptions READ defaultEngineOptions NOTIFY changed)
    Q_PROPERTY(QString defaultEngine READ defaultEngine NOTIFY changed)
    Q_PROPERTY(QString fallbackTitle READ fallbackTitle NOTIFY changed)
    Q_PROPERTY(QVariantList fallbackOptions READ fallbackOptions NOTIFY changed)
    Q_PROPERTY(QString fallback READ fallback NOTIFY changed)
    Q_PROPERTY(bool decodeWhileRecording READ decodeWhileRecording NOTIFY changed)
    Q_PROPERTY(bool decodeInCloud READ decodeInCloud NOTIFY changed)
    Q_PROPERTY(bool useVAD READ useVAD NOTIFY changed)
    Q_PROPERTY(bool hallucinationFilter READ hallucinationFilter NOTIFY changed)
    Q_PROPERTY(QString unloadTitle READ unloadTitle NOTIFY changed)
    Q_PROPERTY(QVariantList unloadOptions READ unloadOptions CONSTANT)
    Q_PROPERTY(int unloadMinutes READ unloadMinutes NOTIFY changed)
    Q_PROPERTY(QString cloudWaitTitle READ cloudWaitTitle NOTIFY changed)
    Q_PROPERTY(QVariantList cloudWaitOptions READ cloudWaitOptions CONSTANT)
    Q_PROPERTY(double cloudWait READ cloudWait NOTIFY changed)
    Q_PROPERTY(QString aiWaitTitle READ aiWaitTitle NOTIFY changed)
    Q_PROPERTY(QVariantList aiWaitOptions READ aiWaitOptions CONSTANT)
    Q_PROPERTY(double aiWait READ aiWait NOTIFY changed)
    Q_PROPERTY(QObject* aiMenu READ aiMenu CONSTANT)
    Q_PROPERTY(QList<QObject*> localEngines READ localEngines CONSTANT)
    Q_PROPERTY(QList<QObject*> cloudEngines READ cloudEngines CONSTANT)
    Q_PROPERTY(QList<QObject*> localProviders READ localProviders CONSTANT)
    Q_PROPERTY(QList<QObject*> cloudProviders READ cloudProviders CONSTANT)

public:
    // Everything except validator is borrowed and must outlive the page model.
    struct Services {
        SettingsStore& settings;
        ModelManager& models;
        ModelListCache& lists;
        KeychainStore& keys;
        ui::SettingsUIState& ui;
        // Owned here; the constructor dereferences it, so it must not be null.
        std::unique_ptr<KeyValidator> validator;
        // Passed into the context for the rows' elapsed preparation times.
        std::function<double()> now;
    };

    explicit ModelsPageModel(Services services, QObject* parent = nullptr);
    ~ModelsPageModel() override;

    QString tab() const;
    void setTab(const QString& tab);
    bool advancedOpen() const;
    QString lastError() const;
    QString defaultEngineTitle() const;
    QVariantList defaultEngineOptions() const;
    QString defaultEngine() const;
    QString fallbackTitle() const;
    QVariantList fallbackOptions() const;
    QString fallback() const;
    bool decodeWhileRecording() const;
    bool decodeInCloud() const;
    bool useVAD() const;
    bool hallucinationFilter() const;
    QString unloadTitle() const;
    QVariantList unloadOptions() const;
    int unloadMinutes() const;
    QString cloudWaitTitle() const;
    QVariantList cloudWaitOptions() const;
    double cloudWait() const;
    QString aiWaitTitle() const;
    QVariantList aiWaitOptions() const;
    double aiWait() const;
    // Non-const, because the menu object itself is handed out for QML to call.
    QObject* aiMenu() { return aiMenu_.get(); }
    QList<QObject*> localEngines() const { return localEngines_; }
    QList<QObject*> cloudEngines() const { return cloudEngines_; }
    QList<QObject*> localProviders() const { return localProviders_; }
    QList<QObject*> cloudProviders() const { return cloudProviders_; }

    // The page came on screen: the engines' statuses are asked again.
    Q_INVOKABLE void pageShown();
    // The text tab came on screen: the local servers that take no key are probed.
    Q_INVOKABLE void textTabShown();
    // Flips the advanced section's open flag in the settings UI state.
    Q_INVOKABLE void toggleAdvanced();
    Q_INVOKABLE void chooseDefaultEngine(const QString& id);
    // The empty text is none.
    Q_INVOKABLE void chooseFallback(const QString& id);
    Q_INVOKABLE void setDecodeWhileRecording(bool on);
    Q_INVOKABLE void setDecodeInCloud(bool on);
    Q_INVOKABLE void setUseVAD(bool on);
    Q_INVOKABLE void setHallucinationFilter(bool on);
    Q_INVOKABLE void chooseUnload(int minutes);
    Q_INVOKABLE void chooseCloudWait(double seconds);
    Q_INVOKABLE void chooseAIWait(double seconds);

signals:
    // The single notify for every non-constant property, including the tab.
    void changed();

private:
    // Re-syncs the AI menu, all rows and the cloud pickers, then emits changed once.
    void refreshAll();
    const AppSettings& current() const;
    // Takes the mutation as a callback so the whole read, modify and write happens in one place.
    void edit(const std::function<void(AppSettings&)>& change);

    // Must stay first: checks_, llm_ and context_ are initialised from it.
    Services services_;
    KeyChecks checks_;
    LLMFactory llm_;
    // Must be declared after checks_ and llm_, since it binds references to both.
    ModelsPageContext context_;
    std::unique_ptr<AIModelMenuModel> aiMenu_;
    // Owns every row; the four lists below point into it and never delete.
    std::vector<std::unique_ptr<ServiceRowModel>> rows_;
    QList<QObject*> localEngines_, cloudEngines_, localProviders_, cloudProviders_;
    // Zero until the constructor registers the observers.
    ui::StateObservers<ui::SettingsUIState::Field>::Id uiObserver_ = 0;
    ModelManager::ObserverId modelsObserver_ = 0;
    ObserverList<>::Id listsObserver_ = 0;
    SettingsStore::ObserverId settingsObserver_ = 0;
};

} // namespace orvane::settings
