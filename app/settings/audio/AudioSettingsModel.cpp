/*
 * Backs the audio settings page: it reads the current microphone and its system input volume from
 * the devices, reads the boost, trimming, hands-free and playback choices from the settings store,
 * and writes each change back as a whole new settings value. A store observer and an observer on
 * the micLevelTick UI field both call refresh, which re-reads the device state and emits changed
 * so every property is read again. The microphone priority list is a member model on the same
 * store and UI state, fed the connected device UIDs by this class.
 */
#include "app/settings/audio/AudioSettingsModel.h"

#include "app/settings/audio/AudioRules.h"
#include "core/queries/CoreTexts.h"
#include "app/settings/general/CaseIndex.h"

#include <algorithm>

namespace orvane::settings {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// services_ is declared before micList_, so it is already set when micList_ and the observers take
// references from it.
AudioSettingsModel::AudioSettingsModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , micList_(services_.store, services_.ui, [this] { return connectedUIDs(); }, this)
    , storeObserver_(services_.store.addObserver([this] { refresh(); }))
    , uiObserver_(services_.ui.observers().add([this](ui::SettingsUIState::Field field, ui::Change change) {
        // Only a completed change of the tick triggers a re-read; other fields and kinds of change
        // are ignored.
        if (change == ui::Change::didChange && field == ui::SettingsUIState::Field::micLevelTick)
            refresh();
    }))
{
    refresh();
}

AudioSettingsModel::~AudioSettingsModel()
{
    // Both observers capture this, so they are removed here before the members go away.
    services_.ui.observers().remove(uiObserver_);
    services_.store.removeObserver(storeObserver_);
}

std::set<std::string> AudioSettingsModel::connectedUIDs()
{
    std::set<std::string> uids;
    for (const auto& device : services_.devices.inputDevices())
        uids.insert(device.uid);
    return uids;
}

void AudioSettingsModel::refresh()
{
    // Without an effectiveInputUID function the uid is none, as when the list falls back to the
    // system default, and devices.current resolves it.
    const auto uid = services_.effectiveInputUID ? services_.effectiveInputUID() : std::nullopt;
    current_ = services_.devices.current(uid);
    hasVolume_ = current_ && services_.devices.hasInputVolume(current_->id);
    // The volume is reset first so a microphone without a volume control shows 0 rather than the
    // previous device's level; a reading outside 0…1 is clamped, and a missing one reads as 0.
    volume_ = 0;
    if (showNormalVolume())
        volume_ = std::clamp<double>(services_.devices.inputVolume(current_->id).value_or(0), 0, 1);
    emit changed();
}

void AudioSettingsModel::write(const std::function<void(AudioPrefs&)>& edit)
{
    // Copies the whole settings, lets the caller edit only the audio part, and stores the result
    // in a single set call.
    AppSettings next = services_.store.settings();
    edit(next.audio);
    services_.store.set(std::move(next));
}

QString AudioSettingsModel::microphoneName() const
{
    return current_ ? q(current_->name) : QString();
}

QString AudioSettingsModel::normalVolumeText() const
{
    return q(AudioRules::percentText(volume_));
}

QString AudioSettingsModel::boostSubtitle() const
{
    if (!lacksVolumeControl())
        return {};
    return QStringLiteral("У «") + microphoneName()
        + QStringLiteral("» нет регулятора чувствительности — настройка на него не действует.");
}

bool AudioSettingsModel::boostMic() const { return services_.store.settings().audio.boostMic; }
double AudioSettingsModel::boostTarget() const { return services_.store.settings().audio.boostTarget; }
bool AudioSettingsModel::trimSilence() const { return services_.store.settings().audio.trimSilence; }
int AudioSettingsModel::playbackIndex() const { return caseIndex(services_.store.settings().audio.playback); }

QString AudioSettingsModel::boostTargetText() const
{
    return q(AudioRules::percentText(boostTarget()));
}

int AudioSettingsModel::handsFreeIndex() const
{
    const auto& options = AudioRules::handsFreeOptions;
    // Exact floating-point match against the menu's options, so a stored 2.5 yields -1 while
    // handsFreeTitle still formats it.
    const auto found = std::find(options.begin(), options.end(), services_.store.settings().audio.handsFreeSilenceSeconds);
    return found == options.end() ? -1 : static_cast<int>(found - options.begin());
}

QString AudioSettingsModel::handsFreeTitle() const
{
    return q(AudioRules::handsFreeTitle(services_.store.settings().audio.handsFreeSilenceSeconds));
}

QStringList AudioSettingsModel::handsFreeTitles()
{
    QStringList titles;
    for (double seconds : AudioRules::handsFreeOptions)
        titles.push_back(q(AudioRules::handsFreeTitle(seconds)));
    return titles;
}

QStringList AudioSettingsModel::playbackTitles()
{
    QStringList titles;
    for (PlaybackAction action : allCases<PlaybackAction>())
        titles.push_back(q(CoreTexts::title(action)));
    return titles;
}

QString AudioSettingsModel::playbackTitle() const
{
    // An index outside the list, such as an unknown case, gives an empty string through
    // QStringList::value.
    return playbackTitles().value(playbackIndex());
}

QVariantList AudioSettingsModel::handsFreeOptions()
{
    return optionList(handsFreeTitles());
}

QVariantList AudioSettingsModel::playbackOptions()
{
    return optionList(playbackTitles());
}

void AudioSettingsModel::slideNormalVolume(double position)
{
    // Nothing is set without a current microphone that has a volume control, which also keeps
    // current_ non-empty below.
    if (!showNormalVolume())
        return;
    const double value = AudioRules::percentFromSlider(position, 0, 1);
    services_.devices.setInputVolume(current_->id, static_cast<float>(value));
    // Bumping the tick makes the UI observer call refresh, so the slider shows the level the
    // device actually took, not the requested one.
    services_.ui.micLevelTick.set(services_.ui.micLevelTick() + 1);
}

void AudioSettingsModel::setBoostMic(bool on)
{
    write([on](AudioPrefs& audio) { audio.boostMic = on; });
}

void AudioSettingsModel::slideBoostTarget(double position)
{
    // The boost range is 0.5…1: a position of 0.3 is stored as 0.5, and 0.97 as 0.95.
    const double value = AudioRules::percentFromSlider(position, 0.5, 1);
    write([value](AudioPrefs& audio) { audio.boostTarget = value; });
}

void AudioSettingsModel::setTrimSilence(bool on)
{
    write([on](AudioPrefs& audio) { audio.trimSilence = on; });
}

void AudioSettingsModel::chooseHandsFree(int index)
{
    const auto& options = AudioRules::handsFreeOptions;
    // Out-of-range indices, including -1 for an unoffered value, change nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= options.size())
        return;
    const double seconds = options[static_cast<std::size_t>(index)];
    write([seconds](AudioPrefs& audio) { audio.handsFreeSilenceSeconds = seconds; });
}

void AudioSettingsModel::choosePlayback(int index)
{
    // caseAt yields none for an index with no PlaybackAction, and then nothing is written.
    if (auto action = caseAt<PlaybackAction>(index))
        write([&](AudioPrefs& audio) { audio.playback = *action; });
}

} // namespace orvane::settings
