#pragma once

// The setup bar of an on-device engine: how far its download, then its
// one-time preparation, has come. Rules in `ModelSetupBar`, the view-model in
// `ModelSetupBarModel`, which redraws once a second while it exists.

#include <functional>
#include <string>

#include <QObject>
#include <QString>
#include <QTimer>

#include "core/engine/ModelSetupProgress.h"
#include "core/services/EngineInfo.h"
#include "engines/manager/ModelManager.h"

namespace orvane {

namespace ModelSetupBar {

// Downloading while a download of the engine runs, else preparing since the
// recorded start (no record: just started). `now` is on the clock of
// ModelManager::preparingSince.
ModelSetupProgress::Phase phase(const ModelManager& models, const std::string& engineID, double now);
// The compact form's text.
std::string shortText(const ModelSetupProgress::Phase& phase);
bool needsPreparation(const EngineInfo& entry);

} // namespace ModelSetupBar

namespace settings {

class ModelSetupBarModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool compact READ compact CONSTANT)
    Q_PROPERTY(double value READ value NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    // `now` reads the clock of ModelManager::preparingSince (monotonic seconds).
    ModelSetupBarModel(ModelManager& models, EngineInfo entry, bool compact, std::function<double()> now,
        QObject* parent = nullptr);
    ~ModelSetupBarModel() override;

    bool compact() const { return compact_; }
    double value() const;
    QString text() const;

signals:
    void changed();

private:
    ModelSetupProgress::Phase phase() const;

    ModelManager& models_;
    EngineInfo entry_;
    bool compact_;
    std::function<double()> now_;
    ModelManager::ObserverId observer_;
    QTimer tick_;
};

} // namespace settings
} // namespace orvane
