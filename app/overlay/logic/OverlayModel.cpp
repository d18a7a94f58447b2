/*
 * Holds the pill's state and tells observers of each change, naming the field and the kind of
 * change. The clock is passed in, and the start, pause and elapsed times all come from it.
 * resetForRecording, pause and resume change several fields in a fixed order, so observers see one
 * notification per field.
 */
#include "app/overlay/logic/OverlayModel.h"

namespace orvane::overlay {

OverlayModel::OverlayModel(std::function<double()> now)
    : now_(std::move(now))
    , startedAt_(now_())
{
}

OverlayModel::ObserverId OverlayModel::addObserver(Observer observer)
{
    ObserverId id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void OverlayModel::removeObserver(ObserverId id)
{
    observers_.erase(id);
}

void OverlayModel::notify(Field field, Change change)
{
    // A copy, so that an observer may add or remove observers while told.
    auto observers = observers_;
    // An observer removed during this loop still gets this notification, because the copy holds
    // it.
    for (auto& [id, observer] : observers)
        if (observer)
            observer(field, change);
}

void OverlayModel::resetForRecording()
{
    // Setting the phase first means observers see the recording phase before the other fields
    // reset.
    setPhase(Phase::recording);
    setLearnWords({});
    setPausedAt(std::nullopt);
    setLevels(std::vector<float>(meterSlots, 0.0f));
    setLevel(0);
    setStartedAt(now_());
    setElapsed(0);
    setLiveFinal({});
    setLiveVolatile({});
    setMessage({});
    setPendingText(std::nullopt);
    setCanRetry(false);
    setCanInsert(false);
    setSilenceWarning(false);
    setFocusWarning(std::nullopt);
}

void OverlayModel::pause()
{
    setPausedAt(now_());
    setElapsedAtPause(elapsed_);
    setLevels(std::vector<float>(meterSlots, 0.0f));
}

void OverlayModel::resume()
{
    if (pausedAt_) {
        // Moving the start forward by the paused time removes the pause from now − startedAt. A
        // start at 10, a pause at 25 and a resume at 40 give a start of 25, so the elapsed time at
        // 40 is 15.
        double paused = now_() - *pausedAt_;
        // Shifting the start always notifies, even by zero seconds.
        assign(Field::startedAt, startedAt_, startedAt_ + paused);
    }
    setPausedAt(std::nullopt);
}

void OverlayModel::pushLevel(float value)
{
    setLevel(value);
    std::vector<float> next = levels_;
    // The oldest level is dropped and the new one appended: [a, b, c] plus d gives [b, c, d]. An
    // empty meter grows to a single slot.
    if (!next.empty())
        next.erase(next.begin());
    next.push_back(value);
    // The meter scrolls in place: always a change.
    assign(Field::levels, levels_, std::move(next));
}

std::string OverlayModel::livePreview() const
{
    std::string out;
    if (!liveFinal_.empty())
        out = liveFinal_;
    if (!liveVolatile_.empty()) {
        // The space is added only when both parts have text.
        if (!out.empty())
            out += ' ';
        out += liveVolatile_;
    }
    return out;
}

std::string OverlayModel::currentModeTitle() const
{
    if (currentModeID_)
        for (const auto& choice : modeChoices_)
            if (choice.id == *currentModeID_)
                return choice.name;
    // Also used when the current ID matches no choice.
    return modeName_;
}

} // namespace orvane::overlay
