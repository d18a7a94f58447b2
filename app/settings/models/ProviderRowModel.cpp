/*
 * Backs one language-model provider's row on the models page. The constructor builds a key field
 * only for providers whose info carries access data. Every read (status, the add-key button, the
 * models summary, the loading flag and the error) is worked out again on each call from the shared
 * page context's readiness and model-list cache, looked up by the provider id. After refresh()
 * emits changed, the view reads these values again; refreshList and probe only start cache
 * refreshes.
 */
#include "app/settings/models/ProviderRowModel.h"

#include "app/settings/models/ModelsPageRules.h"
#include "engines/services/LLMFactory.h"
#include "engines/services/ModelListCache.h"

namespace orvane::settings {

ProviderRowModel::ProviderRowModel(ModelsPageContext& context, const LLMInfo& info, QObject* parent)
    : ServiceRowModel(context.ui, "text-" + info.id, info.name, info.note, true, parent)
    , context_(context)
    , info_(info)
{
    // Providers without access data get no key field, so keyField() returns null for them.
    if (info_.access) {
        keyField_ = std::make_unique<APIKeyFieldModel>(context_.checks, context_.ui,
            QString::fromStdString(info_.id), QString::fromStdString(info_.access->keyURL));
    }
}

ProviderRowModel::~ProviderRowModel() = default;

ServiceStatus ProviderRowModel::status() const
{
    return ModelsPage::textStatus(info_, context_.llm.readiness(info_.id), context_.lists);
}

bool ProviderRowModel::showsAddKey() const
{
    // The button shows only for key-taking providers whose readiness check does not report ok.
    return info_.access && !context_.llm.readiness(info_.id).ok;
}

QString ProviderRowModel::modelsLine() const
{
    return QString::fromStdString(
        ModelsPage::modelsSummary(context_.lists.options(info_.id, info_.recommendedModels, {})));
}

bool ProviderRowModel::loading() const
{
    return context_.lists.loading().contains(info_.id);
}

QString ProviderRowModel::error() const
{
    const auto found = context_.lists.errors().find(info_.id);
    // A provider with no recorded list error yields an empty string.
    return found == context_.lists.errors().end() ? QString() : QString::fromStdString(found->second);
}

void ProviderRowModel::refreshList()
{
    // Providers without a model list have nothing to refresh, so the call does nothing.
    if (info_.modelList) {
        context_.lists.refresh(info_.id, *info_.modelList, info_.access);
    }
}

void ProviderRowModel::probe()
{
    // Only local providers that take no key are probed, and they refresh with no access data,
    // unlike refreshList, which passes info_.access.
    if (info_.isLocal && !info_.access && info_.modelList) {
        context_.lists.refresh(info_.id, *info_.modelList, std::nullopt);
    }
}

} // namespace orvane::settings
