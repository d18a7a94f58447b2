#pragma once

// The model manager's changes as Qt signals, for views: each signal fires
// only when its field really changed.

#include <QObject>

#include "engines/manager/ModelManager.h"

namespace orvane::kit {

class ModelManagerSignals : public QObject {
    Q_OBJECT
public:
    explicit ModelManagerSignals(ModelManager& manager, QObject* parent = nullptr);
    ~ModelManagerSignals() override;

    ModelManager& manager() const { return manager_; }

signals:
    void downloadsChanged();
    void preparingChanged();
    void preparingSinceChanged();
    void lastErrorChanged();
    void revisionChanged();

private:
    ModelManager& manager_;
    ModelManager::ObserverId observer_;
};

} // namespace orvane::kit
