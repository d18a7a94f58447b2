/*
 * Shared test fixtures for settings: a fully populated AppSettings value, a printer that shows
 * settings as JSON in test failures, and a helper that collects warning-level log lines while it
 * exists. richSettings sets values in every section, including non-ASCII names, nested modes, app
 * rules and a microphone list; its identifiers come from a fixed numbering, so two calls give
 * equal values.
 */
#include "core/tests/settings/SettingsFixtures.h"

#include <cstdio>

#include "core/settings/MicPriority.h"

namespace orvane {

// googletest finds PrintTo by argument-dependent lookup, so it must sit in the namespace of
// AppSettings; the settings appear as JSON indented by two spaces.
void PrintTo(const AppSettings& settings, std::ostream* os)
{
    *os << settings.toJson().dump(2);
}

} // namespace orvane

namespace orvane::test {

namespace {

// Fixed identifiers, so that two calls give equal documents.
Uuid id(int n)
{
    // 36 characters plus the terminator; %012d pads n to twelve digits, so id(101) gives
    // 00000000-0000-4000-8000-000000000101.
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return *Uuid::parse(text);
}

} // namespace

// Fractions such as 22.5, 12.25 and 752000000.125 are exact in binary, so they compare equal after
// a JSON round trip.
AppSettings richSettings()
{
    AppSettings s;
    s.general = {.launchAtLogin = false,
        .onboardingCompleted = true,
        .playSounds = false,
        .allowURLControl = true,
        .sendErrorReports = true,
        .errorReportsAsked = true};

    s.hotkeys.main = HotkeySpec::rightOption;
    s.hotkeys.pasteLast = HotkeySpec(98, HotkeyModifiers::control | HotkeyModifiers::option);
    s.hotkeys.revert = HotkeySpec(6, HotkeyModifiers::command);
    s.hotkeys.style = RecordingStyle::toggle;

    s.recognition.language = LanguageSet({"de", "ru"});
    s.recognition.activeEngineID = "cloud.deepgram";
    s.recognition.fallbackEngine = "";
    s.recognition.cloudTimeoutSeconds = 22.5;
    s.recognition.engineModels = {{"cloud.openai", "gpt-4o-transcribe"}, {"cloud.groq", "whisper-large-v3"}};
    s.recognition.unloadModelAfterMinutes = 5;
    s.recognition.useVAD = false;
    s.recognition.hallucinationFilter = false;
    s.recognition.decodeWhileRecording = false;
    s.recognition.decodeWhileRecordingInCloud = true;

    const Uuid work = id(101);
    s.text.dictionary.groups = {{work, "Работа"}, {id(102), "Дом"}};
    // The third entry has no spellings and refers to group id(106), which is not among the groups
    // above.
    s.text.dictionary.entries = {
        DictionaryEntry{id(103), {"Kubernetes", "k8s"}, std::nullopt, false, std::nullopt},
        DictionaryEntry{id(104), {"пг"}, " PostgreSQL ", true, work},
        DictionaryEntry{id(105), {}, std::nullopt, false, id(106)},
    };
    s.text.learnFromCorrections = false;

    s.ai = {.providerID = "ollama", .model = "llama3.1:8b", .timeoutSeconds = 12.25};

    Mode code(id(107), "Код", Mode::Kind::rewrite, "Пиши как программист", false, HotkeySpec(ModifierKey::rightCommand),
        "openai", "gpt-4o", true);
    code.engineID = "cloud.openai";
    code.engineModel = "whisper-1";
    code.language = LanguageSet::english();
    code.useVAD = false;
    code.playback = PlaybackAction::pause;
    code.examples = std::vector<ModeExample>{{id(108), "said", "written"}};
    code.input = Mode::Input::selection;
    code.output = Mode::Output::replaceSelection;
    code.steps = std::vector{Mode::Step::tidy, Mode::Step::ai};
    // The custom mode is inserted before the built-ins, so the one edited as modes[2] ends up at
    // index 3 of the stored list.
    std::vector<Mode> modes = Mode::builtins();
    modes[2].name = "Деловое письмо";
    modes[2].steps = std::vector{Mode::Step::fillers};
    modes.insert(modes.begin(), code);
    s.modes.list = modes;
    s.modes.activeID = Mode::emailID();
    // The first rule points at the custom mode by its id.
    s.modes.appRules = {AppRule{id(109), std::nullopt, "example.org", "Пример", code.id}, AppRule::defaults()[2]};
    s.modes.autoByApp = false;
    s.modes.deletedBuiltins = {id(110)};

    s.insertion = {.method = InsertionMethod::accessibility,
        .restoreClipboard = false,
        .restoreDelayMs = 250,
        .addSpaceAfter = true,
        .appOverrides
        = {{"org.kde.konsole", "Konsole", InsertionMethod::paste, 700, true}, AppInsertionOverride::defaults()[3]},
        .enhancedAccessibilityForChromium = false};
    s.overlay = {.anchor = OverlayAnchor::bottomCenter,
        .showLivePreview = false,
        .previewLines = 5,
        .style = PillStyleID::pencil};
    // The system-default entry sits between the two devices, so the USB microphone ranks above it
    // and the headset below.
    s.audio = {.micPriority = {KnownMic{"alsa_input.usb-mic", "USB Mic", false, 752000000.125},
                   MicPriority::systemDefault(), KnownMic{"bluez_input.headset", "Headset", true, 1.5}},
        .trimSilence = false,
        .boostMic = false,
        .boostTarget = 0.75,
        .handsFreeSilenceSeconds = 2.5,
        .playback = PlaybackAction::mute};
    s.history = {.textRetentionDays = 7, .audioRetentionDays = 0};
    return s;
}

WarningLog::WarningLog()
{
    // The lambda keeps this, so the log must outlive any warning logged while it exists.
    // Installing a sink replaces any earlier one.
    CoreLog::setSink([this](CoreLog::Level level, std::string_view text) {
        if (level == CoreLog::Level::warn)
            lines_.emplace_back(text);
    });
}

WarningLog::~WarningLog()
{
    // Clears the sink entirely, so with two logs alive at once the later one's destruction also
    // stops the earlier one from collecting.
    CoreLog::setSink({});
}

} // namespace orvane::test
