#pragma once

// The audio page: which microphone records (the priority list), its normal
// input volume (the system's, never stored), the boost while recording,
// trimming silence, the hands-free stop and what happens to music and video.
// Everything is read afresh when the settings or the microphone volume tick
// change; the page installs no device listeners of its own. Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <string>

#include "app/settings/audio/MicPriorityListModel.h"
#include "app/uistate/SettingsUIState.h"
#include "core/settings/SettingsStore.h"
#include "platform/AudioDevices.h"

namespace orvane::settings {

class AudioSettingsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(MicPriorityListModel* micList READ micList CONSTANT)
    Q_PROPERTY(bool hasMicrophone READ hasMicrophone NOTIFY changed)
    Q_PROPERTY(QString microphoneName READ microphoneName NOTIFY changed)
    // The Bluetooth warning under the list.
    Q_PROPERTY(bool showBluetoothWarning READ showBluetoothWarning NOTIFY changed)
    Q_PROPERTY(bool showNormalVolume READ showNormalVolume NOTIFY changed)
    Q_PROPERTY(double normalVolume READ normalVolume NOTIFY changed)
    Q_PROPERTY(QString normalVolumeText READ normalVolumeText NOTIFY changed)
    Q_PROPERTY(bool showSensitivityFooter READ showSensitivityFooter NOTIFY changed)
    Q_PROPERTY(QString boostSubtitle READ boostSubtitle NOTIFY changed)
    Q_PROPERTY(bool boostMic READ boostMic NOTIFY changed)
    Q_PROPERTY(double boostTarget READ boostTarget NOTIFY changed)
    Q_PROPERTY(QString boostTargetText READ boostTargetText NOTIFY changed)
    Q_PROPERTY(bool trimSilence READ trimSilence NOTIFY changed)
    // -1 for a stored value the menu does not offer (its title is still shown).
    Q_PROPERTY(int handsFreeIndex READ handsFreeIndex NOTIFY changed)
    Q_PROPERTY(QString handsFreeTitle READ handsFreeTitle NOTIFY changed)
    Q_PROPERTY(int playbackIndex READ playbackIndex NOTIFY changed)
    Q_PROPERTY(QString playbackTitle READ playbackTitle NOTIFY changed)
    // [{value, title}], the values being positions.
    Q_PROPERTY(QVariantList handsFreeOptions READ handsFreeOptions CONSTANT)
    Q_PROPERTY(QVariantList playbackOptions READ playbackOptions CONSTANT)

public:
    struct Services {
        SettingsStore& store;
        ui::SettingsUIState& ui;
        AudioDevices& devices;
        // The microphone recording would use now: the first connected one of
        // the priority list, none for the system's default input.
        std::function<std::optional<std::string>()> effectiveInputUID;
    };

    explicit AudioSettingsModel(Services services, QObject* parent = nullptr);
    ~AudioSettingsModel() override;

    MicPriorityListModel* micList() { return &micList_; }
    bool hasMicrophone() const { return current_.has_value(); }
    QString microphoneName() const;
    bool showBluetoothWarning() const { return current_ && current_->isBluetooth; }
    // A current microphone without a volume control.
    bool lacksVolumeControl() const { return current_ && !hasVolume_; }
    bool showNormalVolume() const { return current_ && hasVolume_; }
    double normalVolume() const { return volume_; }
    QString normalVolumeText() const;
    bool showSensitivityFooter() const { return !lacksVolumeControl(); }
    QString boostSubtitle() const;
    bool boostMic() const;
    double boostTarget() const;
    QString boostTargetText() const;
    bool trimSilence() const;
    int handsFreeIndex() const;
    QString handsFreeTitle() const;
    int playbackIndex() const;
    static QStringList handsFreeTitles();
    static QStringList playbackTitles();
    QString playbackTitle() const;
    static QVariantList handsFreeOptions();
    static QVariantList playbackOptions();

    // Sets the microphone's system input volume (not stored), then makes the
    // page read back what the device took.
    Q_INVOKABLE void slideNormalVolume(double position);
    Q_INVOKABLE void setBoostMic(bool on);
    // Stored in steps of 0.05 within 0.5…1.
    Q_INVOKABLE void slideBoostTarget(double position);
    Q_INVOKABLE void setTrimSilence(bool on);
    Q_INVOKABLE void chooseHandsFree(int index);
    Q_INVOKABLE void choosePlayback(int index);
    // Reads the devices and the settings again.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    void write(const std::function<void(AudioPrefs&)>& edit);
    std::set<std::string> connectedUIDs();

    Services services_;
    MicPriorityListModel micList_;
    SettingsStore::ObserverId storeObserver_;
    ui::StateObservers<ui::SettingsUIState::Field>::Id uiObserver_;
    std::optional<AudioInputDevice> current_;
    bool hasVolume_ = false;
    double volume_ = 0;
};

} // namespace orvane::settings
