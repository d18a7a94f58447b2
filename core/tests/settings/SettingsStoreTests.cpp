/*
 * Tests SettingsStore over a DefaultsStore kept in a temporary file, with a ManualScheduler as its
 * timer, so delayed saves run only when a test advances that clock. The fixture sends CoreLog
 * lines into a vector for the log checks and counts how often the stored settings value changes on
 * disk. The tests cover first-run languages, delayed saving and change reports, unchanged writes,
 * ephemeral mode, unreadable or non-object stored data, field repair, reset and a failed write.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/common/CoreLog.h"
#include "core/common/SystemLocale.h"
#include "core/settings/SettingsStore.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;

namespace {

struct StoreFixture : testing::Test {
    StoreFixture()
    {
        // The sink is set here and cleared in the destructor, so no log line from a later test
        // reaches this fixture's vector once it is gone.
        CoreLog::setSink([this](CoreLog::Level, std::string_view line) { log.emplace_back(line); });
    }
    ~StoreFixture() override { CoreLog::setSink({}); }

    // Counts the writes of the settings key to the file behind the defaults.
    int storedWrites()
    {
        // Reads the file through a fresh DefaultsStore and counts one write each time the stored
        // value differs from the last one seen; before anything is stored both are empty, so the
        // count stays 0.
        auto stored = DefaultsStore(file).value(SettingsStore::key);
        if (stored != lastStored) {
            lastStored = stored;
            ++writes;
        }
        return writes;
    }

    test::TempFolder folder;
    // Declared after folder, so the folder exists before this path is built from it.
    std::filesystem::path file = folder / "defaults.json";
    ManualScheduler ui;
    std::vector<std::string> log;
    std::optional<json::Value> lastStored;
    int writes = 0;
};

} // namespace

TEST_F(StoreFixture, FirstRunTakesTheSystemLanguagesAndWritesNothingYet)
{
    // Preferred languages ru-RU and en-US are expected as the codes ru and en, with the region
    // dropped.
    SystemLocale::ScopedOverride locale(LocaleInfo{"ru", {"ru-RU", "en-US"}});
    DefaultsStore defaults(file);
    SettingsStore store(defaults, ui);
    EXPECT_EQ(store.settings().recognition.language.codes, (std::vector<std::string>{"ru", "en"}));
    EXPECT_FALSE(std::filesystem::exists(file));
    store.saveNow();
    EXPECT_TRUE(DefaultsStore(file).contains(SettingsStore::key)) << "a first-run document is stored at the end";
}

TEST_F(StoreFixture, ABurstOfChangesIsSavedOnceAfterTheLastAndEveryChangeIsReported)
{
    DefaultsStore defaults(file);
    SettingsStore store(defaults, ui);
    std::vector<std::pair<std::int64_t, std::int64_t>> changes;
    store.setOnChange([&](const AppSettings& old, const AppSettings& now) {
        changes.emplace_back(old.history.textRetentionDays, now.history.textRetentionDays);
    });
    // Ten updates 0.1 s apart; each is reported at once, but every one delays the save again.
    for (int i = 1; i <= 10; ++i) {
        store.update([i](AppSettings& s) { s.history.textRetentionDays = i; });
        ui.advance(0.1);
    }
    EXPECT_EQ(changes.size(), 10u);
    // The first report goes from the default 30 to 1.
    EXPECT_EQ(changes.front(), std::make_pair(std::int64_t{30}, std::int64_t{1}));
    EXPECT_EQ(storedWrites(), 0);
    // After the last update 0.1 s has already passed, so 0.299 s gives no write and 0.3 s gives
    // exactly one, holding the last value, 10.
    ui.advance(0.199);
    EXPECT_EQ(storedWrites(), 0);
    ui.advance(0.001);
    EXPECT_EQ(storedWrites(), 1);
    EXPECT_EQ(AppSettings::decodeTolerant(json::dump(*DefaultsStore(file).value(SettingsStore::key)))
                  .history.textRetentionDays,
        10);
}

TEST_F(StoreFixture, UnchangedValuesScheduleNothing)
{
    DefaultsStore defaults(file);
    SettingsStore store(defaults, ui);
    int handled = 0, observed = 0;
    store.setOnChange([&](const AppSettings&, const AppSettings&) { ++handled; });
    store.addObserver([&] { ++observed; });
    // Setting an equal document and assigning a field to itself report no change and, as
    // pendingCount shows, schedule no save.
    store.set(store.settings());
    store.update([](AppSettings& s) { s.general.launchAtLogin = s.general.launchAtLogin; });
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(observed, 1) << "an in-place write is seen by views even when it changes nothing";
    EXPECT_EQ(ui.pendingCount(), 0u);
}

TEST_F(StoreFixture, AnEphemeralStoreReportsButNeverWrites)
{
    DefaultsStore defaults(file);
    SettingsStore store(defaults, ui);
    // An ephemeral store still reports changes, but neither the timer nor saveNow creates the
    // file.
    store.setEphemeral(true);
    int handled = 0;
    store.setOnChange([&](const AppSettings&, const AppSettings&) { ++handled; });
    store.update([](AppSettings& s) { s.general.launchAtLogin = !s.general.launchAtLogin; });
    ui.advance(5);
    store.saveNow();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(StoreFixture, UnreadableStoredSettingsAreLoggedAndKeptAside)
{
    {
        DefaultsStore defaults(file);
        // Stored in its own scope, so the first DefaultsStore is gone before a fresh one reads the
        // file.
        defaults.set(SettingsStore::key, "not json");
    }
    DefaultsStore defaults(file);
    SettingsStore store(defaults, ui);
    EXPECT_EQ(store.settings(), AppSettings());
    // The logged count, 8, is the length of the stored text.
    EXPECT_THAT(log, testing::Contains("Настройки не читаются (8 байт) — все сброшены к стандартным"));
    store.saveNow();
    EXPECT_EQ(DefaultsStore(file).string(SettingsStore::unreadableKey), "not json")
        << "the user's unreadable settings survive the next save";
}

TEST_F(StoreFixture, StoredJsonThatIsNotAnObjectIsRepairedSilentlyAndKeptAside)
{
    // Valid JSON that is no object loads as the defaults without a log line, yet its text is still
    // kept under unreadableKey; the log is cleared each round because the same file and fixture
    // serve every round.
    for (const char* stored : {"[1,2]", "\"текст\"", "42", "null"}) {
        SCOPED_TRACE(stored);
        log.clear();
        {
            DefaultsStore defaults(file);
            defaults.set(SettingsStore::key, std::string(stored));
        }
        DefaultsStore defaults(file);
        SettingsStore store(defaults, ui);
        EXPECT_EQ(store.settings(), AppSettings());
        EXPECT_TRUE(log.empty()) << "valid JSON of another shape is repaired, not an error";
        store.saveNow();
        EXPECT_EQ(DefaultsStore(file).string(SettingsStore::unreadableKey), stored);
    }
}

TEST_F(StoreFixture, StoredSettingsReloadAndDamagedFieldsTakeTheirDefaults)
{
    {
        DefaultsStore defaults(file);
        SettingsStore store(defaults, ui);
        store.update([](AppSettings& s) { s.history.textRetentionDays = 7; });
        store.saveNow();
    }
    {
        DefaultsStore defaults(file);
        json::Value stored = *defaults.value(SettingsStore::key);
        // A string where a boolean belongs; on reload only that field falls back, and nothing is
        // logged.
        stored["general"]["launchAtLogin"] = "yes";
        defaults.set(SettingsStore::key, stored);
    }
    DefaultsStore defaults(file);
    SettingsStore store(defaults, ui);
    EXPECT_EQ(store.settings().history.textRetentionDays, 7);
    EXPECT_EQ(store.settings().general.launchAtLogin, AppSettings().general.launchAtLogin);
    EXPECT_TRUE(log.empty()) << "a repaired field is no error";
}

TEST_F(StoreFixture, ResetKeepsTheOnboardingFlag)
{
    DefaultsStore defaults(file);
    SettingsStore store(defaults, ui);
    store.update([](AppSettings& s) {
        s.general.onboardingCompleted = true;
        s.history.textRetentionDays = 3;
    });
    int handled = 0;
    store.setOnChange([&](const AppSettings&, const AppSettings&) { ++handled; });
    // One reset is expected to report two changes, and onboardingCompleted survives it.
    store.resetToDefaults();
    AppSettings expected;
    expected.general.onboardingCompleted = true;
    EXPECT_EQ(store.settings(), expected);
    EXPECT_EQ(handled, 2);
}

TEST_F(StoreFixture, AFailedWriteIsReported)
{
    // A file named blocker stands where a folder is needed, so the path cannot be created and
    // saveNow fails.
    std::ofstream(folder / "blocker") << "x";
    DefaultsStore defaults(folder / "blocker" / "defaults.json");
    SettingsStore store(defaults, ui);
    store.saveNow();
    ASSERT_FALSE(log.empty());
    EXPECT_THAT(log.back(), testing::StartsWith("Настройки не сохранены"));
}
