/*
 * Builds every desktop part the dictation controller uses inside one `Parts` object and gives them
 * out through `deps` as shared pointers and lambdas. After the model manager and keychain exist,
 * `connectRoad` creates the recognition and language-model services and installs them in the
 * controller. Blocking road work runs on the serial `RoadWorkQueue`, which `settle` waits on at
 * quit. The remaining methods forward the application's hooks to the focus reader, the inserter
 * and the audio effect parts.
 */
#include "app/launch/DesktopDictation.h"

#include "app/dictation/DictationController.h"
#include "app/dictation/ModeProcessing.h"
#include "app/dictation/RoadSteps.h"
#include "app/dictation/SystemAudioEffects.h"
#include "app/dictation/TranscriptionModels.h"
#include "app/dictation/TranscriptionStep.h"
#include "app/launch/RoadWorkQueue.h"
#include "app/wiring/DesktopAudioEffectParts.h"
#include "app/wiring/RecorderAdapter.h"
#include "core/diagnostics/ErrorReporter.h"
#include "core/settings/Hotkey.h"
#include "engines/services/LLMFactory.h"
#include "platform/atspi/AtspiAccessibility.h"
#include "platform/qtaccessibility/OwnWindowsAccessibility.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/input/CorrectionWatcher.h"
#include "platform/input/FocusContext.h"
#include "platform/input/SelectionReader.h"
#include "platform/input/TextInserter.h"
#include "platform/mpris/MprisPlayers.h"
#include "platform/pulse/PulseCapture.h"
#include "platform/pulse/PulseSoundPlayer.h"
#include "platform/qt/QtClipboard.h"
#include "platform/x11/X11ActiveApplication.h"
#include "platform/x11/X11KeySender.h"

namespace orvane {

namespace {

// Z in the stored key numbering.
constexpr std::uint16_t zKey = 6;

// Passed to the text inserter: each warning is reported at warning level under its group, once per
// launch.
void reportWarning(std::string_view message, std::string_view group)
{
    ErrorReporter::report(message, ErrorReporter::Level::warning, group, {}, ReportPolicy::oncePerLaunch);
}

} // namespace

struct DesktopDictation::Parts {
    // Members are initialised in declaration order, not in the order written here. `capture` must
    // stay declared before `sounds`, because it reads `pulse` before `sounds` moves from it.
    // Likewise `players`, `apps`, `accessibility`, `clipboard` and `keys` must stay declared
    // before the parts that receive them.
    Parts(std::shared_ptr<pulse::PulseConnection> pulse, AudioDevices& devices, DefaultsStore& defaults,
        Scheduler& main, std::shared_ptr<OwnKeyLedger> ownKeys)
        : devices(devices)
        , defaults(defaults)
        , capture(pulse)
        , sounds(std::move(pulse))
        , recorder(capture, devices, main)
        , adapter(std::make_shared<RecorderAdapter>(recorder))
        , effectParts(std::make_shared<DesktopAudioEffectParts>(devices, defaults, players))
        , effects(std::make_shared<SystemAudioEffects>(effectParts))
        , ownWindows(accessibility)
        , focus(apps, ownWindows)
        , keys(std::move(ownKeys))
        , inserter(std::make_shared<TextInserter>(focus, ownWindows, *clipboard, keys, main, reportWarning))
        , selection(*clipboard, keys, main)
        , corrections(std::make_shared<CorrectionWatcher>(main))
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
    // Our own windows are read in process, every other application over the bus.
    OwnWindowsAccessibility ownWindows;
    FocusReader focus;
    // Initialised in its declaration and declared before `inserter` and `selection`, so
    // `*clipboard` is valid when their initialisers run.
    std::shared_ptr<QtClipboard> clipboard = std::make_shared<QtClipboard>();
    X11KeySender keys;
    std::shared_ptr<TextInserter> inserter;
    SelectionReader selection;
    std::shared_ptr<CorrectionWatcher> corrections;
    // The processing road, once connected.
    std::unique_ptr<ManagedTranscriptionModels> stepModels;
    std::unique_ptr<LLMFactory> languageModels;
    // Last: its worker ends before anything its work uses goes.
    RoadWorkQueue work;
};

DesktopDictation::DesktopDictation(std::shared_ptr<pulse::PulseConnection> pulse, AudioDevices& devices,
    DefaultsStore& defaults, Scheduler& main, std::shared_ptr<OwnKeyLedger> ownKeys)
    : parts_(std::make_unique<Parts>(std::move(pulse), devices, defaults, main, std::move(ownKeys)))
{
}

DesktopDictation::~DesktopDictation() = default;

DictationDeps DesktopDictation::deps()
{
    // Every lambda below captures a raw pointer into `Parts`, so the returned deps must not be
    // called after this object is destroyed.
    Parts& p = *parts_;
    DictationDeps deps;
    deps.recorder = p.adapter;
    deps.effects = p.effects;
    FocusReader* focus = &p.focus;
    // `focus` and `focusNow` read the same focus reader but pass opposite flags to `capture`.
    deps.focus = [focus] { return focus->capture(false, true); };
    deps.focusNow = [focus] { return focus->capture(true, false); };
    pulse::PulseSoundPlayer* sounds = &p.sounds;
    deps.playSound = [sounds](std::string_view name, float volume) { sounds->play(name, volume); };
    deps.corrections = p.corrections;
    deps.inserter = p.inserter;
    deps.clipboard = p.clipboard;
    SelectionReader* selection = &p.selection;
    deps.selection = [selection](const FocusContext& context, std::function<void(std::optional<std::string>)> done) {
        selection->selectedText(context, std::move(done));
    };
    X11KeySender* keys = &p.keys;
    // Posts Control plus the stored key number for Z, which is the undo shortcut.
    deps.postUndo = [keys] { keys->post(zKey, HotkeyModifiers::control.rawValue); };
    RoadWorkQueue* work = &p.work;
    // Every task goes onto the one serial queue, so road work runs one task at a time, in posting
    // order.
    deps.runWork = [work](std::function<void()> task) { work->post(std::move(task)); };
    return deps;
}

void DesktopDictation::connectRoad(
    DictationController& controller, ModelManager& models, MainThreadDispatcher& mainThread, KeychainStore& keys)
{
    Parts& p = *parts_;
    // Both services are kept in `Parts` so they live as long as the queue whose work uses them,
    // because `work` is destroyed first.
    p.stepModels = std::make_unique<ManagedTranscriptionModels>(models, mainThread);
    p.languageModels = std::make_unique<LLMFactory>(keys);
    controller.setTranscriber(RoadSteps::transcriber(std::make_shared<const TranscriptionStep>(*p.stepModels)));
    controller.setTextProcessor(RoadSteps::textProcessor(ModeProcessing::Services::from(*p.languageModels)));
}

bool DesktopDictation::settle(double seconds)
{
    // Passes the limit straight to the queue and reports whether its pending work finished.
    return parts_->work.settle(seconds);
}

void DesktopDictation::setKeyboardHold(KeyboardHold& hold)
{
    // The inserter and the focus reader both get the same hold, so insertions and focus reads
    // agree about when the grab is active.
    parts_->inserter->setKeyboardHold(&hold);
    parts_->focus.setKeyboardHold(&hold);
    // Uses the same flags as `focusNow`.
    parts_->focus.capture(true, false);
}

void DesktopDictation::setEnhancedChromiumAccessibility(bool on)
{
    // Set directly as a field, so it applies from the next capture on.
    parts_->focus.useEnhancedChromiumAccessibility = on;
}

void DesktopDictation::repairAfterCrash()
{
    // The repair works from the devices and the stored defaults alone, so it does not depend on
    // the state of `effectParts`.
    DesktopAudioEffectParts::repairAfterCrash(parts_->devices, parts_->defaults);
}

void DesktopDictation::restorePending()
{
    parts_->effectParts->restorePending();
}

} // namespace orvane
