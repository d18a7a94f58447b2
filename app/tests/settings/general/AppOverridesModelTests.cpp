/*
 * Tests for AppOverridesModel, the list model over `insertion.appOverrides` in the settings store.
 * Its Services pair gives the running applications, which feed the add menu, and an icon source
 * for each id. Each test seeds the store through `given`, builds a model and calls its row-indexed
 * actions. It then checks the store, the model's rows, and `changes`, which the tests read as the
 * list of writes the model made. Several tests cover indices that are out of range or stale, and
 * each of these must write nothing.
 */
#include "PageFixture.h"
#include "app/settings/general/AppOverridesModel.h"

namespace orvane::test {
namespace {

using settings::AppOverridesModel;

// Builds a stored override with a 250 ms delay and Enter on, so that neither matches the 400 ms,
// Enter-off row that adding a running app creates.
AppInsertionOverride override(std::string id, std::string name, InsertionMethod method = InsertionMethod::paste)
{
    return {std::move(id), std::move(name), method, 250, true};
}

class AppOverridesModelTest : public PageFixture {
protected:
    AppOverridesModelTest()
    {
        // Every test starts with no overrides, so a fresh model is empty unless a test seeds rows
        // itself.
        given([](AppSettings& s) { s.insertion.appOverrides.clear(); });
    }

    AppOverridesModel::Services services()
    {
        // The first lambda captures `this` and returns `running` at call time, so a test that
        // pushes onto `running` is seen at the next refresh. The icon lookup knows only the
        // konsole id and returns an empty string for every other id.
        return {[this] { return running; },
            [](const std::string& id) { return id == "org.kde.konsole" ? QString("image://icon/konsole") : QString(); }};
    }

    QVariant cell(AppOverridesModel& model, int row, int role)
    {
        return model.data(model.index(row), role);
    }

    // The order here sets the add-menu indices: 0 is Konsole and 1 is firefox. Any index from 2
    // up, or below 0, has no menu item.
    std::vector<settings::RunningApp> running{{"org.kde.konsole", "Konsole"}, {"firefox", "firefox"}};
};

TEST_F(AppOverridesModelTest, AddingTheFirstAppReplacesTheHintByARowWithTheDefaults)
{
    AppOverridesModel model(store, services());
    EXPECT_TRUE(model.empty());
    EXPECT_EQ(model.runningAppNames(), (QStringList{"Konsole", "firefox"}));

    // Menu item 0 is konsole. It is added with the paste method, a 400 ms delay and Enter off, and
    // the store gets exactly one write.
    model.addRunningApp(0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(model.empty());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(store.settings().insertion.appOverrides.front(),
        (AppInsertionOverride{"org.kde.konsole", "Konsole", InsertionMethod::paste, 400, false}));
    // Method index 0 matches paste, which is why it pairs with the first entry of
    // `methodTitles()`.
    EXPECT_EQ(cell(model, 0, AppOverridesModel::MethodRole).toInt(), 0);
    EXPECT_EQ(model.methodTitles().at(0), "Через буфер обмена (Ctrl+V)");
    EXPECT_EQ(cell(model, 0, AppOverridesModel::PressEnterRole).toBool(), false);
    EXPECT_EQ(cell(model, 0, AppOverridesModel::IconSourceRole).toString(), "image://icon/konsole");
}

TEST_F(AppOverridesModelTest, AddingAnAppAlreadyListedWritesNothing)
{
    // firefox is already listed, so adding menu item 1 (firefox) is a duplicate. Items 2 and -1
    // lie outside the two running apps.
    given([](AppSettings& s) { s.insertion.appOverrides = {override("firefox", "Firefox")}; });
    AppOverridesModel model(store, services());
    model.addRunningApp(1);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(model.rowCount(), 1);
    model.addRunningApp(2);
    model.addRunningApp(-1);
    EXPECT_TRUE(changes.empty()) << "no such menu item";
}

TEST_F(AppOverridesModelTest, RemovingARowRemovesEveryOverrideOfThatApp)
{
    given([](AppSettings& s) {
        // Rows 0 and 2 share the id "a". Removing row 2 drops both of them in a single write and
        // leaves only "b".
        s.insertion.appOverrides = {override("a", "A"), override("b", "B"), override("a", "A again")};
    });
    AppOverridesModel model(store, services());
    ASSERT_EQ(model.rowCount(), 3);
    model.remove(2);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(store.settings().insertion.appOverrides, (std::vector{override("b", "B")}));
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(AppOverridesModelTest, EditsReachTheRowTheyWereMadeOnAmongDuplicates)
{
    // Both rows have id "a". Edits are addressed by row index, so row 1 must change and row 0 must
    // stay as it was.
    given([](AppSettings& s) { s.insertion.appOverrides = {override("a", "first"), override("a", "second")}; });
    AppOverridesModel model(store, services());
    // Method index 2 is stored as copyOnly, which matches the order the other tests use: 0 paste,
    // 1 accessibility, 2 copyOnly.
    model.chooseMethod(1, 2);
    model.setPressEnter(1, false);
    const auto& list = store.settings().insertion.appOverrides;
    EXPECT_EQ(list[0], override("a", "first"));
    EXPECT_EQ(list[1].method, InsertionMethod::copyOnly);
    EXPECT_FALSE(list[1].pressEnterAfter);
    EXPECT_EQ(list[1].restoreDelayMs, 250) << "the delay is not the card's to change";
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(AppOverridesModelTest, AnEditOfARowThatIsGoneWritesNothing)
{
    given([](AppSettings& s) { s.insertion.appOverrides = {override("a", "A"), override("b", "B")}; });
    AppOverridesModel model(store, services());
    // The store shrinks after the model was built. The row count then follows the store, and row 1
    // no longer exists.
    given([](AppSettings& s) { s.insertion.appOverrides.pop_back(); }); // removed elsewhere
    EXPECT_EQ(model.rowCount(), 1);
    // Each call here is out of range: row 1 is gone, row -1 never existed, and method 9 is past
    // the last method. None of them may write.
    model.chooseMethod(1, 1);
    model.setPressEnter(-1, true);
    model.remove(1);
    model.chooseMethod(0, 9);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(store.settings().insertion.appOverrides, (std::vector{override("a", "A")}));
}

TEST_F(AppOverridesModelTest, AnUninstalledAppShowsItsStoredNameWithoutAnIcon)
{
    // The id is not among the running apps, so the row falls back to the stored name. The icon
    // lookup gives an empty string.
    given([](AppSettings& s) { s.insertion.appOverrides = {override("gone.app", "Старое")}; });
    AppOverridesModel model(store, services());
    EXPECT_EQ(cell(model, 0, AppOverridesModel::AppNameRole).toString(), "Старое");
    EXPECT_TRUE(cell(model, 0, AppOverridesModel::IconSourceRole).toString().isEmpty());
}

TEST_F(AppOverridesModelTest, RunningAppsAreAskedForAgainOnRefresh)
{
    AppOverridesModel model(store, services());
    // The model still holds the earlier list, so the new app is not offered until
    // `refreshRunningApps()` asks the service again.
    running.push_back({"org.telegram.desktop", "org.telegram.desktop"});
    EXPECT_EQ(model.runningAppNames().size(), 2);
    model.refreshRunningApps();
    EXPECT_EQ(model.runningAppNames().back(), "org.telegram.desktop");
    // After the refresh, menu item 2 is the app that was added. Its display name becomes the
    // stored appName.
    model.addRunningApp(2);
    EXPECT_EQ(store.settings().insertion.appOverrides.back().appName, "org.telegram.desktop");
}

} // namespace
} // namespace orvane::test
