/*
 * Backs one speech engine's row, split by whether the engine is in the cloud. A cloud engine gets
 * a key field and a model picker bound to the settings store, and its status and action follow
 * whether the keychain holds its key. An on-device engine gets a setup bar, and its status and
 * action follow the model manager's status for that engine. download acts only for on-device
 * engines, and remove acts only when the trash action is offered.
 */
#include "app/settings/models/SpeechEngineRowModel.h"

#include "app/settings/models/ModelsPageRules.h"
#include "core/engine/EngineID.h"
#include "core/services/ModelChoice.h"
#include "core/services/ServiceAccess.h"
#include "core/settings/SettingsStore.h"
#include "engines/services/KeychainStore.h"

namespace orvane::settings {

namespace {

std::string rowIDOf(const EngineInfo& entry)
{
    // The "speech-" prefix keeps these ids apart from provider rows' "text-" ids in the single
    // open-row slot.
    return "speech-" + entry.id;
}

} // namespace

SpeechEngineRowModel::SpeechEngineRowModel(ModelsPageContext& context, const EngineInfo& entry, QObject* parent)
    : ServiceRowModel(context.ui, rowIDOf(entry), entry.name,
          entry.isCloud() ? ModelsPage::cloudDetail(entry) : ModelsPage::localDetail(entry), entry.isCloud(), parent)
    , context_(context)
    , entry_(entry)
{
    if (entry_.isCloud()) {
        // A cloud engine without access data still gets a key field, with an empty key link.
        const QString keyURL = entry_.access ? QString::fromStdString(entry_.access->keyURL) : QString();
        keyField_ = std::make_unique<APIKeyFieldModel>(
            context_.checks, context_.ui, QString::fromStdString(entry_.id), keyURL);
        // The picker reads the current model through ModelChoice on each call and writes choices
        // into recognition.engineModels under the engine id. Its lambdas capture this, which holds
        // because the row owns the picker.
        picker_ = std::make_unique<ModelPickerModel>(context_.lists, ModelPickerModel::Source::of(entry_),
            [this] { return ModelChoice::modelForEngine(context_.settings.settings(), entry_.id); },
            [this](const std::string& model) {
                context_.settings.update([&](AppSettings& s) { s.recognition.engineModels[entry_.id] = model; });
            });
    } else {
        setupBar_ = std::make_unique<ModelSetupBarModel>(context_.models, entry_, true, context_.now);
    }
}

SpeechEngineRowModel::~SpeechEngineRowModel() = default;

bool SpeechEngineRowModel::keyStored() const
{
    const auto access = ServiceAccess::access(entry_.id);
    // The keychain account comes from the engine's service access when there is one, else from the
    // engine id itself.
    return context_.keys.has(access ? access->keyAccount : entry_.id);
}

ServiceStatus SpeechEngineRowModel::status() const
{
    if (entry_.isCloud()) {
        return keyStored() ? ServiceStatus::ok("Ключ есть") : ServiceStatus::off("Нет ключа");
    }
    return ModelsPage::speechStatus(context_.models.status(entry_.id));
}

QString SpeechEngineRowModel::action() const
{
    if (entry_.isCloud()) {
        return keyStored() ? QString() : QStringLiteral("addKey");
    }
    using Case = ModelManager::Status::Case;
    // Maps model status to the button. A ready model offers trash, except the appleSpeech engine,
    // which gets no action; a model that is not downloaded gets the prominent download button.
    switch (context_.models.status(entry_.id).kind()) {
    case Case::ready: return entry_.id == EngineID::appleSpeech ? QString() : QStringLiteral("trash");
    case Case::readyWithNote: return QStringLiteral("download");
    case Case::notDownloaded: return QStringLiteral("downloadProminent");
    case Case::downloading:
    case Case::preparing: return QStringLiteral("setupBar");
    // needsKey and unavailable show no action.
    case Case::needsKey:
    case Case::unavailable: return {};
    }
    return {};
}

bool SpeechEngineRowModel::sharesKeyWithText() const
{
    return entry_.isCloud() && ServiceAccess::sharesKeyWithAI(entry_.id);
}

void SpeechEngineRowModel::download()
{
    if (!entry_.isCloud()) {
        // Cloud engines have nothing to download, so the call is ignored for them.
        context_.models.download(entry_.id, context_.settings.settings());
    }
}

void SpeechEngineRowModel::remove()
{
    // Deletion is gated on the same rule as the button, so a call for a cloud engine, for
    // appleSpeech or for a model that is not ready does nothing.
    if (action() == QLatin1String("trash")) {
        context_.models.deleteModel(entry_.id);
    }
}

} // namespace orvane::settings
