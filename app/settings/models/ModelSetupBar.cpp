/*
 * Computes the progress of an on-device engine's setup and hands it to QML through
 * ModelSetupBarModel. ModelSetupBar::phase picks downloading or preparing from ModelManager, and
 * the view-model turns that phase into a bar value and a long or compact text. Every read
 * recomputes from the manager and the injected clock. Redraws come from two places: the manager's
 * observer, and a one-second timer that keeps the elapsed preparation time moving.
 */
#include "app/settings/models/ModelSetupBar.h"

#include "core/services/EngineCapabilities.h"

namespace orvane {

namespace ModelSetupBar {

ModelSetupProgress::Phase phase(const ModelManager& models, const std::string& engineID, double now)
{
    const auto status = models.status(engineID);
    // A running download takes priority; any other status counts as preparing.
    if (status.kind() == ModelManager::Status::Case::downloading) {
        return ModelSetupProgress::Phase::downloading(status.fraction(), models.downloadNote(engineID));
    }
    const auto& since = models.preparingSince();
    const auto started = since.find(engineID);
    // Elapsed is now minus the recorded start, e.g. start 100 and now 250 give 150 seconds; with
    // no record the bar shows zero elapsed.
    return ModelSetupProgress::Phase::preparing(started == since.end() ? 0.0 : now - started->second);
}

std::string shortText(const ModelSetupProgress::Phase& phase)
{
    if (phase.kind == ModelSetupProgress::Phase::Kind::downloading) {
        return phase.note.value_or(std::string());
    }
    // Truncates to whole minutes: 150 s gives 2, so "Подготовка · 2 мин"; anything under 60 s
    // shows just "Подготовка".
    const auto minutes = static_cast<long long>(phase.elapsed / 60);
    return minutes < 1 ? "Подготовка" : "Подготовка · " + std::to_string(minutes) + " мин";
}

bool needsPreparation(const EngineInfo& entry)
{
    return entry.has(EngineCapabilities::needsCompile);
}

} // namespace ModelSetupBar

namespace settings {

ModelSetupBarModel::ModelSetupBarModel(
    ModelManager& models, EngineInfo entry, bool compact, std::function<double()> now, QObject* parent)
    : QObject(parent)
    , models_(models)
    , entry_(std::move(entry))
    , compact_(compact)
    , now_(std::move(now))
{
    // The lambda captures this; the destructor removes it so the manager never calls a destroyed
    // model.
    observer_ = models_.addObserver([this](ModelManager::Field) { emit changed(); });
    // 1000 ms ticks emit changed, so the minute count advances even when the manager reports
    // nothing new.
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &ModelSetupBarModel::changed);
    tick_.start();
}

ModelSetupBarModel::~ModelSetupBarModel()
{
    models_.removeObserver(observer_);
}

ModelSetupProgress::Phase ModelSetupBarModel::phase() const
{
    return ModelSetupBar::phase(models_, entry_.id, now_());
}

double ModelSetupBarModel::value() const
{
    return ModelSetupProgress::fraction(phase(), ModelSetupBar::needsPreparation(entry_));
}

QString ModelSetupBarModel::text() const
{
    const auto current = phase();
    return QString::fromStdString(compact_ ? ModelSetupBar::shortText(current)
                                           : ModelSetupProgress::text(current, ModelSetupBar::needsPreparation(entry_)));
}

} // namespace settings
} // namespace orvane
