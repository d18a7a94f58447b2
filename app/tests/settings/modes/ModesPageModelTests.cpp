// The modes page and the application rules card, without a window.

#include <QVariantMap>

#include "app/tests/settings/modes/ModesFixture.h"

namespace orvane::modes {
namespace {

using test::ModesFixture;
using PageTest = ModesFixture;

// Each added mode is raw, not built-in, named "Новый режим", and has no hotkey or provider, with
// the four default steps stored explicitly.
TEST_F(PageTest, AddingTwiceAppendsTwoRawModesAndOpensTheSecond)
{
    const auto before = settings().modes.list;
    page().addMode();
    page().addMode();
    const auto& list = settings().modes.list;
    ASSERT_EQ(list.size(), before.size() + 2);
    const Mode& first = list[list.size() - 2];
    const Mode& second = list.back();
    EXPECT_NE(first.id, second.id);
    for (const Mode* mode : {&first, &second}) {
        EXPECT_EQ(mode->name, "Новый режим");
        EXPECT_EQ(mode->kind, Mode::Kind::raw);
        EXPECT_FALSE(mode->isBuiltin);
        EXPECT_EQ(mode->hotkey, std::nullopt);
        EXPECT_EQ(mode->llmProviderID, std::nullopt);
        EXPECT_EQ(mode->steps, (std::vector{Mode::Step::fillers, Mode::Step::replacements,
                                   Mode::Step::termSpelling, Mode::Step::tidy}));
    }
    // The last added mode becomes selected and its card opens, while the default mode stays clean.
    EXPECT_EQ(ui.selectedModeID(), second.id);
    EXPECT_EQ(settings().modes.activeID, Mode::cleanID());
    // The list model follows the document, one row per mode.
    EXPECT_EQ(page().modes()->rowCount(), static_cast<int>(list.size()));
    EXPECT_TRUE(card(second.id).open());
}

TEST_F(PageTest, RestoreAppearsAfterADeletionAndBringsTheModeBackWithoutTouchingTheSelection)
{
    EXPECT_FALSE(page().canRestore());
    card(Mode::translateID()).requestDelete();
    card(Mode::translateID()).confirmDelete();
    // The restore action appears only once a built-in has been deleted.
    EXPECT_TRUE(page().canRestore());
    ui.selectedModeID.set(Mode::emailID());
    page().restoreBuiltins();
    EXPECT_FALSE(page().canRestore());
    EXPECT_TRUE(SettingsQueries::mode(settings(), Mode::translateID()));
    // Restoring brings the deleted built-in back and clears the action, without changing which
    // mode is selected.
    EXPECT_EQ(ui.selectedModeID(), Mode::emailID());
    std::vector<QString> rows;
    for (int row = 0; row < page().modes()->rowCount(); ++row)
        rows.push_back(page().modes()->data(page().modes()->index(row), ModeListModel::modeIdRole).toString());
    std::vector<QString> stored;
    for (const Mode& m : settings().modes.list)
        stored.push_back(QString::fromStdString(m.id.string()));
    // The restored mode's row sits where the document puts it, so the rows follow the stored
    // order.
    EXPECT_EQ(rows, stored) << "rows in the stored order";
}

TEST_F(PageTest, CardsOfKeptModesSurviveAListChange)
{
    ModeCardModel* email = &card(Mode::emailID());
    page().addMode();
    // Cards of modes that stay are kept across a list change, so a held reference still points at
    // the same card.
    EXPECT_EQ(&card(Mode::emailID()), email);
}

using RulesTest = ModesFixture;

TEST_F(RulesTest, AddSiteNormalisesRefusesAndIgnoresDuplicates)
{
    AppRulesModel& rules = *page().rules();
    const auto count = [&] { return settings().modes.appRules.size(); };
    const auto start = count();

    // The typed host is trimmed and lower-cased, and its scheme, path and query are dropped. The
    // new rule shows the host as its name, has no bundle id, targets the message mode, and empties
    // the field.
    rules.setNewRuleHost("  HTTPS://Docs.Example.ORG/a?b=1  ");
    EXPECT_TRUE(rules.canAddSite());
    EXPECT_TRUE(rules.siteHint().isEmpty());
    EXPECT_TRUE(rules.addSite());
    ASSERT_EQ(count(), start + 1);
    const AppRule& added = settings().modes.appRules.back();
    EXPECT_EQ(added.urlHost, "docs.example.org");
    EXPECT_EQ(added.displayName, "docs.example.org");
    EXPECT_EQ(added.bundleID, std::nullopt);
    EXPECT_EQ(added.modeID, Mode::messageID()) << "new rules start with the messenger mode";
    EXPECT_EQ(rules.newRuleHost(), "");

    struct Refusal {
        const char* typed;
        bool hint;
    };
    // A duplicate host, "mail.google.com" and a scheme with no host are refused without a hint. A
    // port, a space, or a "?" straight after the host are refused with a hint. In every case the
    // typed text stays.
    for (const Refusal& r : {Refusal{"docs.example.org", false}, Refusal{"mail.google.com", false},
             Refusal{"https://", false}, Refusal{"example.org:8080", true}, Refusal{"a b.org", true},
             Refusal{"x.org?y", true}}) {
        rules.setNewRuleHost(r.typed);
        EXPECT_FALSE(rules.addSite()) << r.typed;
        EXPECT_EQ(rules.newRuleHost(), r.typed) << "the text stays";
        EXPECT_EQ(!rules.siteHint().isEmpty(), r.hint) << r.typed;
    }
    EXPECT_EQ(count(), start + 1);

    rules.setNewRuleHost("   ");
    // Whitespace-only text cannot be added.
    EXPECT_FALSE(rules.canAddSite());
}

TEST_F(RulesTest, RunningApplicationsAreAddedOnceAtTheEnd)
{
    // The fixture's runningApps service returns this list as it stands.
    apps = {{"org.example.Editor", "Editor"}, {"com.tdesktop.Telegram", "Telegram"}};
    AppRulesModel& rules = *page().rules();
    const auto listed = rules.runningApps();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].toMap().value("name"), "Editor");
    const auto start = settings().modes.appRules.size();
    rules.addApp("com.tdesktop.Telegram", "Telegram");
    // The stock settings already hold a rule for this bundle id, so adding it again changes
    // nothing.
    EXPECT_EQ(settings().modes.appRules.size(), start) << "already has a rule";
    // Picking mode index 0 makes new rules target the first mode in the list.
    rules.pickNewRuleMode(0);
    rules.addApp("org.example.Editor", "Editor");
    ASSERT_EQ(settings().modes.appRules.size(), start + 1);
    EXPECT_EQ(settings().modes.appRules.back().bundleID, "org.example.Editor");
    EXPECT_EQ(settings().modes.appRules.back().modeID, settings().modes.list[0].id);
}

TEST_F(RulesTest, RowsRetargetAndDeleteExactlyTheirRule)
{
    AppRulesModel& rules = *page().rules();
    auto* list = rules.rules();
    const auto before = settings().modes.appRules;
    ASSERT_GE(before.size(), 3u);
    ASSERT_EQ(list->rowCount(), static_cast<int>(before.size()));
    EXPECT_TRUE(rules.hasRules());

    // Retargeting by rule id points rule 1 at the second mode, and its row's mode index reads 1.
    rules.setRuleMode(QString::fromStdString(before[1].id.string()), 0, 1);
    EXPECT_EQ(settings().modes.appRules[1].modeID, settings().modes.list[1].id);
    EXPECT_EQ(list->data(list->index(1), RuleListModel::modeIndexRole).toInt(), 1);

    // Removing by id drops that one rule and leaves the others in order. Only ids are compared
    // below.
    rules.removeRule(QString::fromStdString(before[1].id.string()));
    auto expected = before;
    expected.erase(expected.begin() + 1);
    expected[0] = settings().modes.appRules[0];
    ASSERT_EQ(settings().modes.appRules.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(settings().modes.appRules[i].id, expected[i].id);

    // Turning automatic choice off is stored, and rules can still be added.
    rules.setAutoByApp(false);
    rules.setNewRuleHost("example.net");
    EXPECT_TRUE(rules.addSite()) << "the switch off leaves the table editable";
    EXPECT_FALSE(settings().modes.autoByApp);
}

TEST_F(RulesTest, RowTextsAndTheMissingModeDash)
{
    store.update([](AppSettings& s) {
        s.modes.appRules = {AppRule{Uuid::random(), "org.example.App", std::nullopt, "App", Uuid::random()},
            AppRule{Uuid::random(), std::nullopt, "example.org", "example.org", Mode::emailID()},
            AppRule{Uuid::random(), "com.apple.mail", std::nullopt, "Почта (Thunderbird, Evolution)", Mode::emailID()}};
    });
    AppRulesModel& rules = *page().rules();
    auto* list = rules.rules();
    // A stock rule for the bundle id "com.apple.mail" shows "thunderbird" as its detail line.
    EXPECT_EQ(list->data(list->index(2), RuleListModel::detailRole).toString(), "thunderbird")
        << "a default rule shows the Linux id it stands for";
    EXPECT_EQ(list->data(list->index(0), RuleListModel::detailRole).toString(), "org.example.App");
    // A rule whose mode is missing shows "—" and mode index -1.
    EXPECT_EQ(list->data(list->index(0), RuleListModel::modeTitleRole).toString(), "—");
    EXPECT_EQ(list->data(list->index(0), RuleListModel::modeIndexRole).toInt(), -1);
    // A site rule has an empty detail line and is flagged as a site.
    EXPECT_EQ(list->data(list->index(1), RuleListModel::detailRole).toString(), "") << "a typed site shows one line";
    EXPECT_TRUE(list->data(list->index(1), RuleListModel::isSiteRole).toBool());

    store.update([](AppSettings& s) { s.modes.appRules.clear(); });
    // Emptying the document's rules empties the list model and clears hasRules.
    EXPECT_FALSE(rules.hasRules());
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(RulesTest, AnApplicationRuleShowsItsInstalledIconAndASiteNone)
{
    // Icons come from the services' iconSource. An empty answer, for an unknown bundle or for a
    // site row, leaves the row without an icon.
    services.iconSource = [](const std::string& bundleID) {
        return bundleID == "org.example.App" ? QString("image://icon/example-app") : QString();
    };
    store.update([](AppSettings& s) {
        s.modes.appRules = {AppRule{Uuid::random(), "org.example.App", std::nullopt, "App", Mode::emailID()},
            AppRule{Uuid::random(), "org.example.Gone", std::nullopt, "Gone", Mode::emailID()},
            AppRule{Uuid::random(), std::nullopt, "example.org", "example.org", Mode::emailID()}};
    });
    auto* list = page().rules()->rules();
    const char* expected[] = {"image://icon/example-app", "", ""};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list->data(list->index(row), RuleListModel::iconSourceRole).toString(), expected[row]) << row;
}

TEST_F(RulesTest, TheChosenModeForNewRulesFallsBackToTheActiveOneWhenDeleted)
{
    const Uuid own = addUserMode();
    AppRulesModel& rules = *page().rules();
    const auto& list = settings().modes.list;
    // The last list index picks the mode just added.
    rules.pickNewRuleMode(static_cast<int>(list.size()) - 1);
    EXPECT_EQ(rules.newRuleModeID(), own);
    store.update([&](AppSettings& s) { SettingsQueries::deleteMode(s, own); });
    // After that mode is deleted, the chosen mode for new rules falls back to the active mode.
    EXPECT_EQ(rules.newRuleModeID(), settings().modes.activeID);
}

} // namespace
} // namespace orvane::modes
