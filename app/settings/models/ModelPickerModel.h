#pragma once

// The view-model of the model picker of a cloud speech engine: the catalog's
// recommended models (starred), the ones the service listed last time and the
// current one; a refresh of the service's list with its spinner and error line.
// The choice is stored by the owner. QtCore only; main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>

#include "core/common/ObserverList.h"
#include "core/http/APIAccess.h"
#include "core/services/EngineInfo.h"
#include "core/services/ModelList.h"

namespace orvane {

class ModelListCache;

namespace ModelPicker {

struct Option {
    std::string value;
    std::string title;

    friend bool operator==(const Option&, const Option&) = default;
};

// The recommended ids (each with " ★"), the cached ids not yet listed, then
// the current id when it is not empty and not yet listed.
std::vector<Option> options(const ModelListCache& lists, const std::string& id,
    const std::vector<std::string>& recommended, const std::string& current);
std::string title(const std::vector<std::string>& recommended, const std::string& model);

} // namespace ModelPicker

namespace settings {

class ModelPickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(QString current READ current NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool canRefresh READ canRefresh CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    struct Source {
        std::string providerID;
        std::vector<std::string> recommended;
        std::optional<ModelListSpec> spec;
        std::optional<APIAccess> access;

        // What the catalog row of a cloud speech engine offers.
        static Source of(const EngineInfo& engine);
    };

    ModelPickerModel(ModelListCache& lists, Source source, std::function<std::string()> selection,
        std::function<void(const std::string&)> select, QObject* parent = nullptr);
    ~ModelPickerModel() override;

    QVariantList options() const;
    QString current() const;
    QString title() const;
    bool canRefresh() const { return source_.spec.has_value(); }
    bool loading() const;
    QString error() const;

    Q_INVOKABLE void choose(const QString& model);
    Q_INVOKABLE void refresh();
    // The owner's stored choice changed.
    void selectionChanged() { emit changed(); }

signals:
    void changed();

private:
    ModelListCache& lists_;
    Source source_;
    std::function<std::string()> selection_;
    std::function<void(const std::string&)> select_;
    ObserverList<>::Id observer_;
};

} // namespace settings
} // namespace orvane
