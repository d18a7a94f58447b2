#pragma once

// The row of one language-model provider on the text tab: its readiness, the
// "Добавить ключ" button while a key-taking provider has none, and, opened,
// its key field and the summary of its models with a refresh of the list.

#include <memory>

#include "app/settings/models/APIKeyFieldModel.h"
#include "app/settings/models/ModelsPageContext.h"
#include "app/settings/models/ServiceRowModel.h"
#include "core/services/LLMCatalog.h"

namespace orvane::settings {

class ProviderRowModel : public ServiceRowModel {
    Q_OBJECT
    Q_PROPERTY(bool showsAddKey READ showsAddKey NOTIFY changed)
    Q_PROPERTY(QObject* keyField READ keyField CONSTANT)
    Q_PROPERTY(bool hasModelList READ hasModelList CONSTANT)
    Q_PROPERTY(QString modelsLine READ modelsLine NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    ProviderRowModel(ModelsPageContext& context, const LLMInfo& info, QObject* parent = nullptr);
    ~ProviderRowModel() override;

    ServiceStatus status() const override;
    bool showsAddKey() const;
    QObject* keyField() { return keyField_.get(); }
    bool hasModelList() const { return info_.modelList.has_value(); }
    QString modelsLine() const;
    bool loading() const;
    QString error() const;

    Q_INVOKABLE void refreshList();
    // The probe of a local server that takes no key: its list is asked for.
    void probe();

private:
    ModelsPageContext& context_;
    LLMInfo info_;
    std::unique_ptr<APIKeyFieldModel> keyField_;
};

} // namespace orvane::settings
