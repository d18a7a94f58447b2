#pragma once

// The row of one speech engine on the speech tab. An on-device engine shows
// its status and the action that fits it (trash, download, the compact setup
// bar) and never opens; a cloud engine shows whether its key is stored,
// offers "Добавить ключ" without one, and opens onto its key field, its model
// picker and, when the key also serves a language model, a hint.

#include <memory>

#include "app/settings/models/APIKeyFieldModel.h"
#include "app/settings/models/ModelPickerModel.h"
#include "app/settings/models/ModelSetupBar.h"
#include "app/settings/models/ModelsPageContext.h"
#include "app/settings/models/ServiceRowModel.h"
#include "core/services/EngineInfo.h"

namespace orvane::settings {

class SpeechEngineRowModel : public ServiceRowModel {
    Q_OBJECT
    Q_PROPERTY(bool cloud READ cloud CONSTANT)
    // "trash", "download", "downloadProminent", "setupBar", "addKey" or "" (nothing)
    Q_PROPERTY(QString action READ action NOTIFY changed)
    Q_PROPERTY(QObject* setupBar READ setupBar CONSTANT)
    Q_PROPERTY(QObject* keyField READ keyField CONSTANT)
    Q_PROPERTY(QObject* picker READ picker CONSTANT)
    Q_PROPERTY(bool sharesKeyWithText READ sharesKeyWithText CONSTANT)

public:
    SpeechEngineRowModel(ModelsPageContext& context, const EngineInfo& entry, QObject* parent = nullptr);
    ~SpeechEngineRowModel() override;

    ServiceStatus status() const override;
    bool cloud() const { return entry_.isCloud(); }
    QString action() const;
    QObject* setupBar() { return setupBar_.get(); }
    QObject* keyField() { return keyField_.get(); }
    QObject* picker() { return picker_.get(); }
    bool sharesKeyWithText() const;

    Q_INVOKABLE void download();
    Q_INVOKABLE void remove();

private:
    bool keyStored() const;

    ModelsPageContext& context_;
    EngineInfo entry_;
    std::unique_ptr<ModelSetupBarModel> setupBar_;
    std::unique_ptr<APIKeyFieldModel> keyField_;
    std::unique_ptr<ModelPickerModel> picker_;
};

} // namespace orvane::settings
