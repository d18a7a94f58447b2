/*
 * Bridges the model manager's observer callbacks to Qt signals. The constructor registers one
 * observer that maps each changed field to its signal. The destructor removes that observer, so
 * the manager never calls into a destroyed object.
 */
#include "kit/models/ModelManagerSignals.h"

namespace orvane::kit {

ModelManagerSignals::ModelManagerSignals(ModelManager& manager, QObject* parent)
    : QObject(parent)
    , manager_(manager)
{
    observer_ = manager_.addObserver([this](ModelManager::Field field) {
        switch (field) {
        case ModelManager::Field::downloads: emit downloadsChanged(); break;
        case ModelManager::Field::preparing: emit preparingChanged(); break;
        case ModelManager::Field::preparingSince: emit preparingSinceChanged(); break;
        case ModelManager::Field::lastError: emit lastErrorChanged(); break;
        case ModelManager::Field::revision: emit revisionChanged(); break;
        }
    });
}

ModelManagerSignals::~ModelManagerSignals()
{
    manager_.removeObserver(observer_);
}

} // namespace orvane::kit
