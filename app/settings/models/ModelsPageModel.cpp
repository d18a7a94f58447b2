/*
 * Implements the models page view-model. The constructor builds one row model per catalog engine
 * and per language-model provider, sorted into local and cloud lists. It then subscribes to the
 * settings UI state, the model manager, the list cache and the settings store, and each of these
 * funnels into refreshAll. refreshAll re-syncs the AI menu, every row and every cloud picker, then
 * emits one changed. Getters read the current settings on every call. Setters go through edit,
 * which writes a whole modified copy back to the store; the store's observer then triggers the
 * refresh.
 */
#include "app/settings/models/ModelsPageModel.h"

#include <QVariantMap>

#include "app/settings/models/ModelsPageRules.h"
#include "core/services/EngineCatalog.h"
#include "core/services/ModelChoice.h"
#include "core/settings/SettingsStore.h"
#include "engines/services/ModelListCache.h"

namespace orvane::settings {

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

// Builds the {value, title} map that every picker option in QML expects.
QVariantMap option(const QVariant& value, const std::string& title)
{
    return {{"value", value}, {"title", qt(title)}};
}

template <typename T>
QVariantList secondsOptions(const std::vector<T>& values)
{
    QVariantList list;
    for (const auto value : values) {
        // Titles use secondsTitle, so 8 gives "8 с" while the value keeps the original number.
        list.append(option(QVariant::fromValue(value), ModelsPage::secondsTitle(static_cast<double>(value))));
    }
    return list;
}

} // namespace

// The members initialise in declaration order, and context_ takes references to checks_ and llm_,
// so those must be built before it.
ModelsPageModel::ModelsPageModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , checks_(services_.keys, services_.ui, *services_.validator, [this] { services_.models.invalidate(); })
    , llm_(services_.keys)
    , context_{services_.settings, services_.models, services_.lists, services_.keys, services_.ui, checks_, llm_,
          services_.now}
{
    // Provider and model are one choice: written together, so that nothing
    // ever sees one provider with another provider's model.
    aiMenu_ = std::make_unique<AIModelMenuModel>(
        services_.lists, services_.ui, "default", [this](const std::string& provider, const std::string& model) {
            // One edit call, so provider and model reach the store in a single write.
            edit([&](AppSettings& s) {
                s.ai.providerID = provider;
                s.ai.model = model;
            });
        });
    // Each row is owned by rows_, and the tab lists only hold raw pointers to it.
    for (const auto& entry : EngineCatalog::all()) {
        auto row = std::make_unique<SpeechEngineRowModel>(context_, entry);
        (entry.isCloud() ? cloudEngines_ : localEngines_).append(row.get());
        rows_.push_back(std::move(row));
    }
    for (const auto& info : LLMCatalog::all()) {
        auto row = std::make_unique<ProviderRowModel>(context_, info);
        (info.isLocal ? localProviders_ : cloudProviders_).append(row.get());
        rows_.push_back(std::move(row));
    }
    // Runs once so that rows and menus start from current state before any observer fires.
    refreshAll();
    uiObserver_ = services_.ui.observers().add([this](ui::SettingsUIState::Field field, ui::Change change) {
        using Field = ui::SettingsUIState::Field;
        // Only didChange of these four fields triggers a refresh; other UI fields and other change
        // kinds are ignored.
        if (change == ui::Change::didChange
            && (field == Field::modelsTab || field == Field::openModelRow || field == Field::modelsAdvancedOpen
                || field == Field::keyCheckResults)) {
            refreshAll();
        }
    });
    modelsObserver_ = services_.models.addObserver([this](ModelManager::Field) { refreshAll(); });
    listsObserver_ = services_.lists.addObserver([this] { refreshAll(); });
    settingsObserver_ = services_.settings.addObserver([this] { refreshAll(); });
}

ModelsPageModel::~ModelsPageModel()
{
    // Every observer here captures this, so all four must be removed before the object is gone.
    services_.ui.observers().remove(uiObserver_);
    services_.models.removeObserver(modelsObserver_);
    services_.lists.removeObserver(listsObserver_);
    services_.settings.removeObserver(settingsObserver_);
}

void ModelsPageModel::refreshAll()
{
    // Copied, because a row refresh could write to the store and replace the settings under a
    // reference.
    const auto settings = current();
    aiMenu_->setChoice(settings.ai.providerID, ModelChoice::aiModel(settings));
    for (const auto& row : rows_) {
        row->refresh();
    }
    for (QObject* row : cloudEngines_) {
        // cloudEngines_ holds only SpeechEngineRowModel rows; the qobject_cast skips rows whose
        // picker is null or of another type.
        if (auto* picker = qobject_cast<ModelPickerModel*>(static_cast<SpeechEngineRowModel*>(row)->picker())) {
            picker->selectionChanged();
        }
    }
    emit changed();
}

const AppSettings& ModelsPageModel::current() const
{
    return services_.settings.settings();
}

void ModelsPageModel::edit(const std::function<void(AppSettings&)>& change)
{
    // Copy, modify, then set the whole struct, so each edit is exactly one store write and one
    // notification.
    auto next = current();
    change(next);
    services_.settings.set(std::move(next));
}

QString ModelsPageModel::tab() const
{
    const auto raw = ui::rawValue(services_.ui.modelsTab());
    // The raw view carries no terminator, so its explicit size is passed to the conversion.
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

void ModelsPageModel::setTab(const QString& tab)
{
    // A tab name the state does not recognise is ignored and the current tab stays.
    if (const auto chosen = ui::modelsTab(tab.toStdString())) {
        services_.ui.setModelsTab(*chosen);
    }
}

bool ModelsPageModel::advancedOpen() const { return services_.ui.modelsAdvancedOpen(); }
QString ModelsPageModel::lastError() const { return qt(services_.models.lastError().value_or(std::string())); }

QString ModelsPageModel::defaultEngineTitle() const
{
    return qt(ModelsPage::defaultEngineTitle(services_.models, current().recognition.activeEngineID));
}

QVariantList ModelsPageModel::defaultEngineOptions() const
{
    QVariantList list;
    for (const auto& entry : EngineCatalog::all()) {
        list.append(option(qt(entry.id), ModelsPage::defaultEngineTitle(services_.models, entry.id)));
    }
    return list;
}

QString ModelsPageModel::defaultEngine() const { return qt(current().recognition.activeEngineID); }

QString ModelsPageModel::fallbackTitle() const
{
    return qt(ModelsPage::fallbackTitle(services_.models, current().recognition.fallbackEngine));
}

QVariantList ModelsPageModel::fallbackOptions() const
{
    // The first option has an empty value, which chooseFallback stores as no fallback.
    QVariantList list{option(QString(), ModelsPage::fallbackTitle(services_.models, {}))};
    const std::string chosen = current().recognition.fallbackEngine;
    for (const auto& entry : EngineCatalog::local()) {
        // Engines that cannot run are left out, except the current choice, so the picker can still
        // show it.
        if (ModelsPage::offeredAsFallback(services_.models, entry.id, chosen))
            list.append(option(qt(entry.id), ModelsPage::fallbackTitle(services_.models, entry.id)));
    }
    return list;
}

QString ModelsPageModel::fallback() const { return qt(current().recognition.fallbackEngine); }
bool ModelsPageModel::decodeWhileRecording() const { return current().recognition.decodeWhileRecording; }
bool ModelsPageModel::decodeInCloud() const { return current().recognition.decodeWhileRecordingInCloud; }
bool ModelsPageModel::useVAD() const { return current().recognition.useVAD; }
bool ModelsPageModel::hallucinationFilter() const { return current().recognition.hallucinationFilter; }

QString ModelsPageModel::unloadTitle() const
{
    return qt(ModelsPage::unloadTitle(current().recognition.unloadModelAfterMinutes));
}

QVariantList ModelsPageModel::unloadOptions() const
{
    QVariantList list;
    for (const auto minutes : ModelsPage::unloadOptions) {
        // Values go to QML as int, matching the type that chooseUnload takes.
        list.append(option(QVariant::fromValue(static_cast<int>(minutes)), ModelsPage::unloadTitle(minutes)));
    }
    return list;
}

int ModelsPageModel::unloadMinutes() const { return static_cast<int>(current().recognition.unloadModelAfterMinutes); }
QString ModelsPageModel::cloudWaitTitle() const { return qt(ModelsPage::secondsTitle(cloudWait())); }
QVariantList ModelsPageModel::cloudWaitOptions() const { return secondsOptions(ModelsPage::cloudWaitOptions); }
double ModelsPageModel::cloudWait() const { return current().recognition.cloudTimeoutSeconds; }
QString ModelsPageModel::aiWaitTitle() const { return qt(ModelsPage::secondsTitle(aiWait())); }
QVariantList ModelsPageModel::aiWaitOptions() const { return secondsOptions(ModelsPage::aiWaitOptions); }
double ModelsPageModel::aiWait() const { return current().ai.timeoutSeconds; }

void ModelsPageModel::pageShown()
{
    services_.models.refreshStatuses(current());
}

void ModelsPageModel::textTabShown()
{
    for (QObject* row : localProviders_) {
        // Only local providers are probed; rows in the cloud lists are not touched.
        static_cast<ProviderRowModel*>(row)->probe();
    }
}

void ModelsPageModel::toggleAdvanced()
{
    // Flips the stored flag; the UI observer then refreshes the page because modelsAdvancedOpen is
    // watched.
    services_.ui.modelsAdvancedOpen.set(!services_.ui.modelsAdvancedOpen());
}

void ModelsPageModel::chooseDefaultEngine(const QString& id)
{
    edit([&](AppSettings& s) { s.recognition.activeEngineID = id.toStdString(); });
}

void ModelsPageModel::chooseFallback(const QString& id)
{
    edit([&](AppSettings& s) {
        // An empty id becomes nullopt, matching the empty-valued "Нет" option.
        s.recognition.setFallbackEngineID(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
    });
}

void ModelsPageModel::setDecodeWhileRecording(bool on)
{
    edit([&](AppSettings& s) { s.recognition.decodeWhileRecording = on; });
}

void ModelsPageModel::setDecodeInCloud(bool on)
{
    edit([&](AppSettings& s) { s.recognition.decodeWhileRecordingInCloud = on; });
}

void ModelsPageModel::setUseVAD(bool on)
{
    edit([&](AppSettings& s) { s.recognition.useVAD = on; });
}

void ModelsPageModel::setHallucinationFilter(bool on)
{
    edit([&](AppSettings& s) { s.recognition.hallucinationFilter = on; });
}

void ModelsPageModel::chooseUnload(int minutes)
{
    edit([&](AppSettings& s) { s.recognition.unloadModelAfterMinutes = minutes; });
}

void ModelsPageModel::chooseCloudWait(double seconds)
{
    edit([&](AppSettings& s) { s.recognition.cloudTimeoutSeconds = seconds; });
}

void ModelsPageModel::chooseAIWait(double seconds)
{
    edit([&](AppSettings& s) { s.ai.timeoutSeconds = seconds; });
}

} // namespace orvane::settings
