// The status menu's view of the root model: what the tray icon hears, the
// state the menu reads, where its actions go, and a menu built over the real
// model whose choices go through the settings store.

#include "app/shell/AppMenuHost.h"

#include <algorithm>

#include "app/menu/logic/StatusMenuContent.h"
#include "app/tests/shell/ShellFixture.h"

namespace orvane {
namespace {

using Phase = overlay::OverlayModel::Phase;

// Fixture for the menu host tests, built on the shared shell fixture. It creates the host lazily
// over the root model. The host's three desktop actions append labels to the shared `calls` list,
// so the tests can check their order against the window-opening entries.
class MenuHostTest : public test::ShellTest {
protected:
    // Builds the model first if there is none, then creates the host only once. Resetting both
    // `host_` and `model` makes the next call rebuild a fresh pair over the current fixture state,
    // which the observer-table test does for each case.
    AppMenuHost& host()
    {
        if (!model)
            build();
        if (!host_) {
            // Each action pushes a fixed label, so a test can tell "release notes", "updates" and
            // "quit" apart from the "activate"/"open …" entries the model itself records.
            AppMenuHost::Actions actions;
            actions.showReleaseNotes = [this] { calls.push_back("release notes"); };
            actions.checkForUpdates = [this] { calls.push_back("updates"); };
            actions.quit = [this] { calls.push_back("quit"); };
            host_ = std::make_unique<AppMenuHost>(*model, std::move(actions));
        }
        return *host_;
    }

    // Depth-first search by title prefix, in pre-order, so a parent is matched before its
    // children. `rfind(prefix, 0) == 0` is a starts-with test. It returns a pointer into `items`,
    // which stays valid only while that vector lives, or nullptr when no title matches at any
    // depth.
    static const menu::MenuItem* find(const std::vector<menu::MenuItem>& items, std::string_view prefix)
    {
        for (const auto& item : items) {
            if (item.title.rfind(prefix, 0) == 0)
                return &item;
            if (const menu::MenuItem* deeper = find(item.children, prefix))
                return deeper;
        }
        return nullptr;
    }

    // Stays null until `host()` is first called. Resetting it destroys the host, and the gone-host
    // test relies on that to check that the model stops calling into it.
    std::unique_ptr<AppMenuHost> host_;
};

// One row of the observer table: a trace name, a change applied to one part of the model, and
// whether the status observer must fire at least once.
struct HeardCase {
    const char* name;
    std::function<void()> change;
    bool heard;
};

TEST_F(MenuHostTest, TheIconHearsPhaseSettingsHotkeyPermissionsAndEnginesButNotTheMeter)
{
    // Re-reads the overlay model on each call, because the loop below replaces `model` for every
    // case.
    auto pill = [this]() -> overlay::OverlayModel& { return model->overlay().model(); };
    // Phase, settings, hotkey tap, permissions and engine statuses must notify the icon. Meter
    // level, meter slots, elapsed time, the pill message and the recent records must not.
    const std::vector<HeardCase> cases{
        {"pill phase", [&] { pill().setPhase(Phase::recording); }, true},
        {"level meter", [&] { pill().setLevel(0.7f); }, false},
        {"meter slots", [&] { pill().pushLevel(0.4f); }, false},
        {"recording time", [&] { pill().setElapsed(3.5); }, false},
        {"pill message", [&] { pill().setMessage("Готово"); }, false},
        {"settings",
            [this] { model->settingsStore().update([](AppSettings& s) { s.recognition.fallbackEngine = ""; }); }, true},
        {"hotkey tap", [this] { model->setHotkeyTapActive(!model->hotkeyTapActive()); }, true},
        {"recent records",
            [this] {
                HistoryRecord record;
                record.id = Uuid::random();
                model->setRecent({record});
            },
            false},
        {"permissions",
            [this] {
                probe.states[SystemPermission::microphone] = PermissionStatus::denied;
                model->permissions().refresh();
            },
            true},
        {"engine states",
            [this] {
                model->models().refreshStatuses(model->settings());
                work.runAll();
            },
            true},
    };
    // Each case starts from a new model and host, so notifications left over from an earlier case
    // cannot count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host_.reset();
        model.reset();
        // The permissions case leaves the microphone denied in the shared probe. Granting it again
        // here makes every case start from granted, so the denial in that case is a real change.
        probe.states[SystemPermission::microphone] = PermissionStatus::granted;
        int heard = 0;
        // The observer is registered before the change. The check is `heard > 0` rather than an
        // exact count, since one change may notify more than once.
        const int id = host().observeStatus([&] { ++heard; });
        c.change();
        // Runs queued main-thread work, so deferred notifications, such as those from engine
        // status refreshes, arrive before the check.
        settle();
        EXPECT_EQ(heard > 0, c.heard) << heard;
        host().removeStatusObserver(id);
    }
}

TEST_F(MenuHostTest, RemovedObserversAndAGoneHostHearNothing)
{
    int heard = 0;
    const int id = host().observeStatus([&] { ++heard; });
    model->overlay().model().setPhase(Phase::recording);
    // The phase change notifies synchronously: the count is already 1 without `settle()`.
    EXPECT_EQ(heard, 1);
    host().removeStatusObserver(id);
    model->overlay().model().setPhase(Phase::transcribing);
    EXPECT_EQ(heard, 1);

    // This second observer is never removed. Only destroying the host below keeps it from hearing
    // the three later changes, so `heard` must stay at 1.
    host().observeStatus([&] { ++heard; });
    host_.reset();
    // The model's parts no longer call into the host that is gone.
    model->overlay().model().setPhase(Phase::hidden);
    model->settingsStore().update([](AppSettings& s) { s.general.playSounds = false; });
    model->setHotkeyTapActive(true);
    EXPECT_EQ(heard, 1);
}

TEST_F(MenuHostTest, StateIsTheModelsOwn)
{
    // Only appleSpeech is made ready, so its status reads ready while whisperSmall stays not
    // downloaded.
    setAvailability(EngineID::appleSpeech, EngineAvailability::ready());
    AppMenuHost& menuHost = host();
    // Before the tap is marked active, the host reports the tap problem. After that, the test only
    // requires the host to mirror whatever the model says.
    EXPECT_EQ(menuHost.healthProblem(), "Горячая клавиша не работает — нужен сеанс X11 с XInput 2")
        << "the hotkeys have not started";
    model->setHotkeyTapActive(true);
    EXPECT_EQ(menuHost.healthProblem(), model->healthProblem());

    model->overlay().model().setPhase(Phase::processing);
    EXPECT_EQ(menuHost.overlayPhase(), Phase::processing);
    EXPECT_EQ(menuHost.dictationState(), DictationState::idle);
    EXPECT_EQ(menuHost.engineStatus(std::string(EngineID::appleSpeech)), ModelManager::Status::ready());
    EXPECT_EQ(menuHost.engineStatus(std::string(EngineID::whisperSmall)), ModelManager::Status::notDownloaded());
    EXPECT_EQ(
        menuHost.engineName(std::string(EngineID::whisperSmall)), EngineCatalog::info(EngineID::whisperSmall)->name);
    EXPECT_EQ(menuHost.engineName("no.such.engine"), std::nullopt);

    HistoryRecord record;
    record.id = Uuid::random();
    record.finalText = "запись";
    model->setRecent({record});
    // Comparing addresses proves the host hands out the model's own vector.
    EXPECT_EQ(&menuHost.recent(), &model->recent()) << "the whole history is read in place, never copied";

    // Flipping one field and writing it back checks that `setSettings` goes to the model's
    // settings and that the host then reads the new value.
    AppSettings changed = menuHost.settings();
    changed.general.playSounds = !changed.general.playSounds;
    menuHost.setSettings(changed);
    EXPECT_EQ(model->settings(), changed);
    EXPECT_EQ(menuHost.settings(), changed);
}

TEST_F(MenuHostTest, ActionsReachTheControllerTheWindowsAndTheDesktop)
{
    AppMenuHost& menuHost = host();
    ui::UIState& ui = model->ui();
    std::vector<Job> jobs;
    // The processor only captures the job, so the controller stays in processing and the job count
    // can be checked.
    model->controller().setProcessor([&](Job job, std::stop_token) { jobs.push_back(std::move(job)); });

    menuHost.startDictation();
    EXPECT_EQ(model->controller().state(), DictationState::recording);
    recorder->speak(1.0);
    menuHost.stopDictation();
    settle();
    EXPECT_EQ(model->controller().state(), DictationState::processing);
    EXPECT_EQ(jobs.size(), 1u);
    // Cancelling returns the controller to idle before the window openers are exercised.
    model->controller().cancel(true);

    // The settings open as they were left; the dictionary moves them first.
    calls.clear();
    // The section is set to models first, so `openSettings` keeping it proves it does not reset
    // the navigation, while `openDictionary` does move it.
    ui.settings.navigation.go(ui::SettingsSection::models);
    menuHost.openSettings();
    EXPECT_EQ(ui.settings.navigation.current(), ui::SettingsSection::models);
    menuHost.openDictionary();
    EXPECT_EQ(ui.settings.navigation.current(), ui::SettingsSection::dictionary);
    const Uuid record = Uuid::random();
    menuHost.openHistory(record);
    EXPECT_EQ(ui.history.focusedRecordID(), record);
    // The hotkeys have not started: the health item shows the desktop's help
    // on keyboard input, and no window.
    menuHost.fixHealthProblem();
    // With no started tap, the fix opens the desktop's help for input monitoring and records no
    // window opening.
    EXPECT_EQ(probe.opened, std::vector<SystemPermission>{SystemPermission::inputMonitoring});
    menuHost.showReleaseNotes();
    menuHost.checkForUpdates();
    menuHost.quit();
    // Each window opener records "activate" before its "open …" entry. The desktop actions follow
    // in call order.
    EXPECT_EQ(calls,
        (std::vector<std::string>{"activate", "open settings", "activate", "open settings", "activate", "open history",
            "release notes", "updates", "quit"}));

    // A chosen file is transcribed by the controller.
    menuHost.transcribeFile((folder.path() / "missing.wav").string());
    // Even a path to a file that does not exist puts the controller into processing: the menu only
    // hands the file on.
    EXPECT_EQ(model->controller().state(), DictationState::processing);

    // Without the desktop's actions the items do nothing.
    AppMenuHost bare(*model, {});
    calls.clear();
    bare.showReleaseNotes();
    bare.checkForUpdates();
    bare.quit();
    EXPECT_TRUE(calls.empty());
}

TEST_F(MenuHostTest, AMenuOverTheModelShowsItsStateAndChoosesThroughTheSettingsStore)
{
    build();
    // The model is started so the menu reflects a launched app, with no engine downloaded in this
    // fixture.
    model->start();
    settle();
    AppMenuHost& menuHost = host();
    menu::MenuEnvironment environment;
    // A fixed time and time zone keep date-dependent menu text the same on every run.
    environment.now = 800000000;
    environment.timeZone = "UTC";

    // A fresh user without a usable engine: the health line comes first and
    // leads to the models page of the settings, which fixes it.
    menu::Menu items = menu::buildStatusMenu(menuHost, environment);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().title, "Модель распознавания не готова — открой Настройки → Модели");
    calls.clear();
    // Running the health item's action must move the settings to the models page and open the
    // settings window.
    items.front().action();
    EXPECT_EQ(model->ui().settings.navigation.current(), ui::SettingsSection::models);
    EXPECT_EQ(calls, (std::vector<std::string>{"activate", "open settings"}));
    const menu::MenuItem* pasteLast = find(items, "Вставить последнее ещё раз");
    ASSERT_NE(pasteLast, nullptr);
    EXPECT_FALSE(pasteLast->enabled) << "no records yet";

    // Choosing a mode is one settings change: saved after the delay and
    // reported to the model's change handler.
    const AppSettings before = model->settings();
    // Picks the first mode that is not the active one. It is wrapped in an optional because
    // `activeID` is optional and may be empty.
    const auto other = std::find_if(before.modes.list.begin(), before.modes.list.end(),
        [&](const Mode& mode) { return std::optional<Uuid>(mode.id) != before.modes.activeID; });
    ASSERT_NE(other, before.modes.list.end());
    const menu::MenuItem* modeItem = find(items, other->name);
    ASSERT_NE(modeItem, nullptr);
    calls.clear();
    modeItem->action();
    EXPECT_EQ(model->settings().modes.activeID, other->id);
    // One chromium entry shows the model's change handler ran exactly once for the mode choice.
    EXPECT_EQ(callsMatching("chromium"), std::vector<std::string>{"chromium on"}) << "the change handler ran once";
    // The settings reach the defaults only after the store's save delay has passed on the manual
    // scheduler.
    main.advance(SettingsStore::saveDelaySeconds);
    ASSERT_TRUE(defaults.contains(SettingsStore::key));
    // Parses the stored JSON back to confirm the saved active mode is the chosen one, not the
    // previous one.
    EXPECT_EQ(AppSettings::fromJson(*defaults.value(SettingsStore::key)).modes.activeID, other->id);
}

} // namespace
} // namespace orvane
