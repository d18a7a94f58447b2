#include "app/launch/DesktopDictation.h"

#include "app/dictation/SystemAudioEffects.h"
#include "app/wiring/DesktopAudioEffectParts.h"
#include "app/wiring/RecorderAdapter.h"
#include "platform/atspi/AtspiAccessibility.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/input/FocusContext.h"
#include "platform/mpris/MprisPlayers.h"
#include "platform/pulse/PulseCapture.h"
#include "platform/pulse/PulseSoundPlayer.h"
#include "platform/x11/X11ActiveApplication.h"

namespace orvane {

struct DesktopDictation::Parts {
    Parts(
        std::shared_ptr<pulse::PulseConnection> pulse, AudioDevices& devices, DefaultsStore& defaults, Scheduler& main)
        : devices(devices)
        , defaults(defaults)
        , capture(pulse)
        , sounds(std::move(pulse))
        , recorder(capture, devices, main)
        , adapter(std::make_shared<RecorderAdapter>(recorder))
        , effectParts(std::make_shared<DesktopAudioEffectParts>(devices, defaults, players))
        , effects(std::make_shared<SystemAudioEffects>(effectParts))
        , focus(apps, accessibility)
    {
    }
    AudioDevices& devices;
    DefaultsStore& defaults;
    pulse::PulseCapture capture;
    pulse::PulseSoundPlayer sounds;
    AudioRecorder recorder;
    std::shared_ptr<RecorderAdapter> adapter;
    mpris::MprisPlayers players;
    std::shared_ptr<DesktopAudioEffectParts> effectParts;
    std::shared_ptr<SystemAudioEffects> effects;
    X11ActiveApplication apps;
    AtspiAccessibility accessibility;
    FocusReader focus;
};

DesktopDictation::DesktopDictation(
    std::shared_ptr<pulse::PulseConnection> pulse, AudioDevices& devices, DefaultsStore& defaults, Scheduler& main)
    : parts_(std::make_unique<Parts>(std::move(pulse), devices, defaults, main))
{
}

DesktopDictation::~DesktopDictation() = default;

DictationDeps DesktopDictation::deps()
{
    DictationDeps deps;
    deps.recorder = parts_->adapter;
    deps.effects = parts_->effects;
    FocusReader* focus = &parts_->focus;
    deps.focus = [focus] { return focus->capture(false, true); };
    deps.focusNow = [focus] { return focus->capture(true, false); };
    pulse::PulseSoundPlayer* sounds = &parts_->sounds;
    deps.playSound = [sounds](std::string_view name, float volume) { sounds->play(name, volume); };
    return deps;
}

void DesktopDictation::setEnhancedChromiumAccessibility(bool on)
{
    parts_->focus.useEnhancedChromiumAccessibility = on;
}

void DesktopDictation::repairAfterCrash()
{
    DesktopAudioEffectParts::repairAfterCrash(parts_->devices, parts_->defaults);
}

void DesktopDictation::restorePending()
{
    parts_->effectParts->restorePending();
}

} // namespace orvane
