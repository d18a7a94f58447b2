// The settings-change handler's call table, the login item, the microphone
// list, the retention change and the report state.

#include "app/shell/ReportState.h"
#include "app/tests/shell/ShellFixture.h"
#include "core/history/HistoryStore.h"
#include "core/queries/SettingsQueries.h"

namespace orvane {
namespace {

using test::ShellTest;

// Fixture for the settings-change tests: a started model with every engine ready, and counters
// summed over the fake engine backends.
class ChangesTest : public ShellTest {
protected:
    // Makes all engines ready, then builds and starts the model. It drains the background queue
    // until `runNext()` finds nothing, then settles again for results posted back to the main
    // thread. Finally it clears `calls`, so each case sees only the calls its own change causes.
    AppModel& started()
    {
        for (const auto& info : EngineCatalog::all())
            setAvailability(info.id, EngineAvailability::ready());
        AppModel& app = build();
        app.start();
        settle();
        while (work.runNext())
            ;
        settle();
        calls.clear();
        return app;
    }
    // Total engine instances made across the backends. An increase after a change means the change
    // prewarmed an engine.
    int engineMakes() const
    {
        int made = 0;
        for (const auto& [id, backend] : backends)
            made += backend->made;
        return made;
    }
    // Total status refreshes across the backends. An increase means the change re-read engine
    // statuses.
    int refreshes() const
    {
        int n = 0;
        for (const auto& [id, backend] : backends)
            n += backend->refreshes;
        return n;
    }
};

// The four flags say which reconfigurations one settings edit must trigger: hotkeys, engine
// prewarm, status refresh and the reports switch.
struct ChangeCase {
    const char* name;
    std::function<void(AppSettings&)> edit;
    bool hotkeys;
    bool prewarm;
    bool statuses;
    bool reports;
};

TEST_F(ChangesTest, EachChangeReconfiguresOnlyWhatItTouches)
{
    // Renaming a mode or typing its instruction touches no hotkey. A mode's own hotkey, or moving
    // the active mode to one that has its own hotkey, re-hands the combinations. Languages refresh
    // statuses, and only the active engine prewarms.
    const std::vector<ChangeCase> cases{
        {"main hotkey", [](AppSettings& s) { s.hotkeys.main = HotkeySpec(ModifierKey::rightOption); }, true, false,
            false, false},
        {"paste-last from none to a key",
            [](AppSettings& s) {
                s.hotkeys.pasteLast.reset();
                s.hotkeys.revert = HotkeySpec::f6;
            },
            true, false, false, false},
        {"a renamed mode", [](AppSettings& s) { s.modes.list.front().name += "!"; }, false, false, false, false},
        {"a mode's instruction typed",
            [](AppSettings& s) {
                s.modes.list.front().setInstruction(s.modes.list.front().instruction + "x");
            },
            false, false, false, false},
        {"a mode's own hotkey", [](AppSettings& s) { s.modes.list.back().hotkey = HotkeySpec::f6; }, true, false,
            false, false},
        {"the active mode moved to one with its own hotkey",
            [](AppSettings& s) {
                s.modes.list.back().hotkey = HotkeySpec::f6;
                s.modes.list.front().hotkey = HotkeySpec(ModifierKey::rightOption);
                s.modes.activeID = s.modes.list.back().id;
            },
            true, false, false, false},
        {"the gesture style", [](AppSettings& s) { s.hotkeys.style = RecordingStyle::toggle; }, true, false, false,
            false},
        {"the active engine", [](AppSettings& s) { s.recognition.activeEngineID = EngineID::parakeetV3; }, false, true,
            false, false},
        {"the language", [](AppSettings& s) { s.recognition.language = LanguageSet({"de"}); }, false, false, true,
            false},
        {"a mode's own language", [](AppSettings& s) { s.modes.list.back().language = LanguageSet({"en"}); }, false,
            false, true, false},
        {"the reports switch", [](AppSettings& s) { s.general.sendErrorReports = true; }, false, false, false, true},
        {"an unrelated field", [](AppSettings& s) { s.general.playSounds = !s.general.playSounds; }, false, false,
            false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model per case keeps the counters and calls of one edit from mixing with the next.
        model.reset();
        AppModel& app = started();
        // Every configuration hands the tap its combinations again.
        tap.combos.clear();
        // Baselines taken after start-up, so only increases caused by the edit are compared.
        const int madeBefore = engineMakes();
        const int refreshBefore = refreshes();
        // One store update per case, then the main and background queues are drained so deferred
        // reconfiguration has run before the checks.
        app.settingsStore().update(c.edit);
        settle();
        while (work.runNext())
            ;
        const AppSettings now = app.settings();
        // The tap is handed its combinations again only when hotkeys were reconfigured.
        EXPECT_EQ(!tap.combos.empty(), c.hotkeys);
        EXPECT_EQ(engineMakes() > madeBefore, c.prewarm);
        EXPECT_EQ(refreshes() > refreshBefore, c.statuses);
        EXPECT_EQ(callsMatching("reports").size(), c.reports ? 1u : 0u);
        EXPECT_EQ(callsMatching("chromium").size(), 1u) << "the browser switch is applied at every change";
    }
}

// The overlay's style changes right after the update, with no `settle()`, so the change reaches it
// synchronously.
TEST_F(ChangesTest, APillStyleChangeReachesTheOverlay)
{
    AppModel& app = started();
    app.settingsStore().update([](AppSettings& s) { s.overlay.style = PillStyleID::pencil; });
    EXPECT_EQ(app.overlay().model().style(), PillStyleID::pencil);
}

// A first launch registers the login item once. Turning it off unregisters it. A refused
// registration puts the switch back to off.
TEST_F(ChangesTest, LoginItemIsRegisteredOnceAndARefusalTurnsTheSwitchBack)
{
    AppModel& app = started();
    EXPECT_EQ(autostart.registers, 1) << "the first launch registers the default once";
    EXPECT_TRUE(app.settings().general.launchAtLogin);

    app.settingsStore().update([](AppSettings& s) { s.general.launchAtLogin = false; });
    EXPECT_EQ(autostart.unregisters, 1);
    EXPECT_FALSE(app.settings().general.launchAtLogin);
    // Writes the change at once instead of waiting for the save delay, so the relaunch below reads
    // the switch as off.
    app.settingsStore().saveNow();

    // A relaunch with the switch off registers nothing again.
    model.reset();
    AppModel& again = started();
    EXPECT_EQ(autostart.registers, 1);

    // With the fake autostart refusing, turning the switch on must leave the stored setting off.
    autostart.refuse = true;
    again.settingsStore().update([](AppSettings& s) { s.general.launchAtLogin = true; });
    EXPECT_FALSE(again.settings().general.launchAtLogin) << "the switch shows the real state";
}

TEST_F(ChangesTest, MicrophoneListDropsAggregateDevicesAndKeepsConnectedOnes)
{
    // A connected USB input that is not in the stored list, so it must be added once.
    devices.addInput({3, "usb", "USB-микрофон", false, false});
    AppSettings settings;
    // The first three entries carry aggregate-device identifiers in the id or in the second field
    // and must all be dropped. "old" is kept even though no device matches it.
    settings.audio.micPriority
        = {{"VPAUAggregateAudioDevice-1", "x", false, 0}, {"CADefaultDeviceAggregate-2", "y", false, 0},
            {"z", "CADefaultDeviceAggregate-3", false, 0}, {"old", "Старый", false, 5}};
    storeSettings(settings);
    AppModel& app = started();
    std::vector<std::string> ids;
    for (const auto& mic : app.settings().audio.micPriority)
        ids.push_back(mic.id);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "old"), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "usb"), 1);
    for (const auto& id : ids)
        EXPECT_FALSE(id.starts_with("VPAU") || id.starts_with("CADefault") || id == "z") << id;

    // Nothing changed: nothing is written.
    int changes = 0;
    // After start-up the list is already current, so refreshing again must not produce any
    // settings change.
    app.settingsStore().setOnChange([&](const AppSettings&, const AppSettings&) { ++changes; });
    app.refreshKnownMics();
    EXPECT_EQ(changes, 0);
}

TEST_F(ChangesTest, LoweredRetentionPurgesOnlyAFullIntervalAfterTheLastChange)
{
    AppModel& app = started();
    HistoryRecord record;
    record.id = Uuid::random();
    // Ten days old: kept under a longer retention, but purged once the retention drops below ten
    // days.
    record.date = main.clock().now() - 10 * 86400.0;
    app.history().add(record);
    app.setRecent(app.history().all());

    // The user drags the picker down through several values.
    for (std::int64_t days : {20, 9, 5, 7}) {
        app.settingsStore().update([days](AppSettings& s) { s.history.textRetentionDays = days; });
        main.advance(100);
    }
    settle();
    EXPECT_EQ(app.recent().size(), 1u) << "nothing is purged while the value still moves";
    main.advance(499);
    EXPECT_EQ(app.recent().size(), 1u);
    main.advance(1);
    EXPECT_TRUE(app.recent().empty()) << "the settled value (7 days) applies at the next maintenance";
}

// The report state holds eight fixed keys plus one "status." key per catalog engine. Settings are
// stored before start so the values are known.
TEST_F(ChangesTest, ReportStateHoldsTheEightKeysAndOneStatusPerEngine)
{
    AppSettings settings;
    // An empty fallback engine is reported as "нет".
    settings.recognition.fallbackEngine = "";
    settings.recognition.language = LanguageSet({"ru", "en"});
    storeSettings(settings);
    AppModel& app = started();
    const auto state = app.reportState();
    EXPECT_EQ(state.at("fallbackEngine"), "нет");
    EXPECT_EQ(state.at("language"), "LanguageSet(codes: [\"ru\", \"en\"])");
    EXPECT_EQ(state.at("activeEngine"), settings.recognition.activeEngineID);
    EXPECT_EQ(state.at("decodeWhileRecording"), "true");
    EXPECT_EQ(state.at("useVAD"), "true");
    EXPECT_EQ(state.at("aiProvider"), settings.ai.providerID);
    EXPECT_EQ(state.at("permissionsGranted"), "true");
    // The expected "enginesInUse" value is the sorted ids joined with ", ". For example, ids b and
    // a give "a, b".
    auto inUse = SettingsQueries::engineIDsInUse(settings);
    std::sort(inUse.begin(), inUse.end());
    std::string joined;
    for (const auto& id : inUse)
        joined += (joined.empty() ? "" : ", ") + id;
    EXPECT_EQ(state.at("enginesInUse"), joined);
    EXPECT_EQ(state.size(), 8 + EngineCatalog::all().size());
    for (const auto& info : EngineCatalog::all())
        EXPECT_EQ(state.at("status." + info.id), "ready") << info.id;
}

TEST(ReportStateTest, StatusesAreWrittenStructurally)
{
    using Status = ModelManager::Status;
    // Statuses with a payload are written as `name(value)`. Strings are quoted with inner quotes
    // escaped, and a whole progress keeps its decimal point: 1 gives "1.0".
    const std::vector<std::pair<Status, std::string>> cases{
        {Status::ready(), "ready"},
        {Status::readyWithNote("нужен \"ключ\""), "readyWithNote(\"нужен \\\"ключ\\\"\")"},
        {Status::downloading(0.5), "downloading(0.5)"},
        {Status::downloading(1), "downloading(1.0)"},
        {Status::preparing(), "preparing"},
        {Status::notDownloaded(), "notDownloaded"},
        {Status::needsKey(), "needsKey"},
        {Status::unavailable("нет"), "unavailable(\"нет\")"},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(ReportState::describe(status), text);
    // An empty language set still prints its bracketed list.
    EXPECT_EQ(ReportState::describe(LanguageSet()), "LanguageSet(codes: [])");
}

} // namespace
} // namespace orvane
