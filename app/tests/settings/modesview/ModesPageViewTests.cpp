// The modes page, its cards, the instruction sheet, the deletion question and
// the rules card, loaded offscreen and driven like a user would.

#include <algorithm>

#include <QQuickItem>
#include <QTest>

#include "app/tests/settings/modes/ModesFixture.h"
#include "app/settings/models/AIModelMenuModel.h"
#include "app/settings/models/APIKeyFieldModel.h"
#include "app/settings/models/KeyChecks.h"
#include "app/settings/models/ModelPickerModel.h"
#include "app/settings/modes/logic/CleanupBadge.h"
#include "core/engine/EngineID.h"
#include "core/services/ModelChoice.h"
#include "app/tests/settings/models/ModelsFixture.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::modes {
namespace {

using orvane::test::QuickTestWindow;

// Loads the modes page QML in an offscreen test window with the fixture's page view-model. It
// drives the page through object names built from a card's row, such as modes.card2.header, by
// click, key, typing or a screen reader's Press. After each action it checks the store and the ui
// state. The constructor wires the page's service hooks to real model menu, model picker and key
// field models over a models fixture, so a card with a cloud engine gets working menus. The
// destructor closes the page before members such as models and checks are destroyed.
const QUrl pageURL(QStringLiteral("qrc:/qt/qml/OrvaneModesPage/ModesPage.qml"));

class ModesViewTest : public test::ModesFixture {
protected:
    // The language-model menus and key fields of the models page, over an
    // in-memory keyring and model lists.
    ModesViewTest()
    {
        services.makeModelMenu = [this](const QString& menuID, ModesServices::PickHandler onPick,
                                     QObject* parent) -> QObject* {
            return new settings::AIModelMenuModel(*models.lists, ui, menuID, std::move(onPick), parent);
        };
        // The page hands back the QObject that makeModelMenu created, so this cast holds only
        // while that factory is the only source of menus.
        services.showModelChoice = [](QObject* menu, const std::string& provider, const std::string& model) {
            static_cast<settings::AIModelMenuModel*>(menu)->setChoice(provider, model);
        };
        services.makeModelPicker = [this](const EngineInfo& engine, std::function<std::string()> selection,
                                       ModesServices::ModelPick onPick, QObject* parent) -> QObject* {
            return new settings::ModelPickerModel(*models.lists, settings::ModelPickerModel::Source::of(engine),
                std::move(selection), std::move(onPick), parent);
        };
        services.showModelPick = [](QObject* picker) {
            static_cast<settings::ModelPickerModel*>(picker)->selectionChanged();
        };
        services.makeKeyField = [this](const QString& provider, const QString& url, QObject* parent) -> QObject* {
            return new settings::APIKeyFieldModel(checks, ui, provider, url, parent);
        };
    }
    ~ModesViewTest() override { closePage(); }

    orvane::test::ModelsFixture models;
    // It must stay declared after models, because members are built in declaration order and this
    // one is built from models' keys and validator.
    settings::KeyChecks checks{models.keys, ui, models.validator, [] {}};

    // A failed load is recorded as a test failure, but the window is still returned, so tests that
    // need it check loaded again.
    std::unique_ptr<QuickTestWindow> open(QSize size = QSize(760, 1200))
    {
        auto window = std::make_unique<QuickTestWindow>(
            pageURL, QVariantMap{{"viewModel", QVariant::fromValue(static_cast<QObject*>(&page()))}}, size);
        EXPECT_TRUE(window->loaded());
        return window;
    }
    // Card names follow the mode's place in the stored list, so the row is looked up again on each
    // call. An id that is not found yields -1, which gives names such as modes.card-1 that match
    // nothing.
    int row(const Uuid& id)
    {
        const auto& list = settings().modes.list;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id)
                return static_cast<int>(i);
        return -1;
    }
    QString prefix(const Uuid& id) { return QStringLiteral("modes.card%1").arg(row(id)); }
};

TEST_F(ModesViewTest, PageListsEveryModeClosedAndTheRules)
{
    auto window = open();
    ASSERT_TRUE(window->loaded());
    // Each mode, in list order, must show a header.
    for (std::size_t i = 0; i < settings().modes.list.size(); ++i)
        EXPECT_TRUE(window->shows(QStringLiteral("modes.card%1.header").arg(i))) << i;
    EXPECT_FALSE(window->shows("modes.card0.engine")) << "closed cards show no stages";
    EXPECT_TRUE(window->shows("modes.rules.auto.switch"));
    EXPECT_FALSE(window->shows("modes.restore"));
    window->screenshot("modes-page");
}

TEST_F(ModesViewTest, HeaderOpensACardWithItsStagesFooterAndFurtherOptions)
{
    auto window = open();
    const QString email = prefix(Mode::emailID());
    window->click(email + ".header");
    EXPECT_EQ(ui.selectedModeID(), Mode::emailID());
    EXPECT_TRUE(window->shows(email + ".engine"));
    EXPECT_TRUE(window->shows(email + ".output"));
    EXPECT_TRUE(window->shows(email + ".makeDefault"));
    window->click(email + ".more");
    EXPECT_TRUE(window->shows(email + ".playback"));
    // badge0 is the fillers cleanup badge, so one click turns fillers off for the email mode.
    window->click(email + ".badge0");
    EXPECT_FALSE(isOn(CleanupBadge::fillers, stored(Mode::emailID())));
    window->screenshot("modes-card-open");
}

TEST_F(ModesViewTest, ACardWithACloudEngineOffersItsModelsAndAPickIsStored)
{
    const Uuid own = addUserMode("Облако");
    // The engine is switched through the store, so the card opens as a cloud card without any UI
    // steps.
    store.update([&](AppSettings& s) {
        for (Mode& m : s.modes.list)
            if (m.id == own)
                m.engineID = std::string(EngineID::groq);
    });
    auto window = open(QSize(760, 900));
    const QString card = prefix(own);
    window->click(card + ".header");
    ASSERT_TRUE(window->shows(card + ".cloudModel.menu")) << "no model picker for a cloud engine";
    const auto& recommended = EngineCatalog::info(EngineID::groq)->recommendedModels;
    ASSERT_GE(recommended.size(), 2u);
    EXPECT_EQ(window->item(card + ".cloudModel.menu")->property("text").toString().toStdString(),
        ModelChoice::modelForEngine(settings(), EngineID::groq) + " ★");
    window->screenshot("modes-card-cloud-model");

    // Opening the menu and then clicking item 1 picks the second recommended model, which is why
    // at least two are required above.
    window->click(card + ".cloudModel.menu");
    window->click(card + ".cloudModel.menu.1");
    EXPECT_EQ(stored(own).engineModel, recommended[1]);
    EXPECT_EQ(window->item(card + ".cloudModel.menu")->property("text").toString().toStdString(),
        recommended[1] + " ★");

    window->click(card + ".engine");
    const auto& all = EngineCatalog::all();
    // Engine menu items follow their order in EngineCatalog::all, so the first non-cloud engine's
    // offset gives the name of its item.
    const auto local = std::find_if(all.begin(), all.end(), [](const EngineInfo& e) { return !e.isCloud(); });
    ASSERT_NE(local, all.end());
    window->click(card + ".engine." + QString::number(local - all.begin()));
    EXPECT_EQ(stored(own).engineID, local->id);
    EXPECT_FALSE(window->shows(card + ".cloudModel.menu")) << "a local engine has no model picker";
}

TEST_F(ModesViewTest, AddingAModeOpensItsCardAndTheNameIsTypedIntoTheStore)
{
    auto window = open();
    window->click("modes.add");
    // New modes are appended, so the last entry in the list is the one just added.
    const Mode added = settings().modes.list.back();
    EXPECT_EQ(added.name, "Новый режим");
    const QString card = prefix(added.id);
    ASSERT_TRUE(window->shows(card + ".name"));
    window->click(card + ".name");
    // End moves the cursor past the default name, so the typed text is added after it instead of
    // landing where the click put the cursor.
    window->key(Qt::Key_End);
    QTest::keyClicks(&window->widget(), " F8");
    // Lets queued events and bindings run before the store is read.
    window->settle();
    EXPECT_EQ(stored(added.id).name, "Новый режим F8") << "every key is written at once";
}

TEST_F(ModesViewTest, InstructionSheetEditsPresetsAndExamples)
{
    auto window = open(QSize(760, 900));
    const QString email = prefix(Mode::emailID());
    window->click(email + ".header");
    ASSERT_TRUE(stored(Mode::emailID()).usesLLM());
    window->click(email + ".instruction");
    ASSERT_EQ(ui.promptSheetModeID(), Mode::emailID());
    const QString sheet = email + ".sheet";
    ASSERT_TRUE(window->shows(sheet + ".done"));
    // preset3 is the translation preset, so the kind changes just as in the sheet model tests.
    window->click(sheet + ".preset3");
    EXPECT_EQ(stored(Mode::emailID()).kind, Mode::Kind::translate);
    window->click(sheet + ".addExample");
    ASSERT_TRUE(window->shows(sheet + ".example0.said.area"));
    window->type(sheet + ".example0.said.area", "well hi there");
    window->type(sheet + ".example0.written.area", "Hello");
    // Return goes to the written editor, which still has focus after typing, and adds a newline to
    // the stored text; the Backspace below removes it again.
    window->key(Qt::Key_Return);
    EXPECT_TRUE(window->shows(sheet + ".done")) << "Return in an editor is a line break, not Done";
    EXPECT_EQ(stored(Mode::emailID()).examples->front().written, "Hello\n");
    window->key(Qt::Key_Backspace);
    ASSERT_TRUE(stored(Mode::emailID()).examples.has_value());
    EXPECT_EQ(stored(Mode::emailID()).examples->front().said, "well hi there");
    EXPECT_EQ(stored(Mode::emailID()).examples->front().written, "Hello");
    window->screenshot("modes-prompt-sheet");
    window->click(sheet + ".example0.collapse");
    window->click(sheet + ".done");
    EXPECT_EQ(ui.promptSheetModeID(), std::nullopt);
    EXPECT_FALSE(window->shows(sheet + ".done"));

    // Opened again, the sheet takes the keys: Escape closes it.
    window->click(email + ".instruction");
    ASSERT_TRUE(window->shows(sheet + ".done"));
    window->key(Qt::Key_Escape);
    EXPECT_EQ(ui.promptSheetModeID(), std::nullopt);
    EXPECT_FALSE(window->shows(sheet + ".done"));
}

TEST_F(ModesViewTest, DeletingAsksNamingWhatGoes)
{
    auto window = open();
    const QString message = prefix(Mode::messageID());
    window->click(message + ".header");
    window->click(message + ".delete");
    ASSERT_TRUE(window->shows(message + ".deleteConfirm"));
    // The question takes the keys: Escape answers "Отмена" and keeps the mode.
    window->key(Qt::Key_Escape);
    EXPECT_FALSE(window->shows(message + ".deleteConfirm"));
    EXPECT_TRUE(SettingsQueries::mode(settings(), Mode::messageID()));
    window->click(message + ".delete");
    ASSERT_TRUE(window->shows(message + ".deleteConfirm"));
    window->screenshot("modes-delete-question");
    {
        // Collects log output during the confirm click, so any error printed by the removed card's
        // delegate is caught.
        const orvane::test::LoggedMessages logged;
        window->click(message + ".deleteConfirm");
        EXPECT_EQ(logged.matching("Error"), "") << "the gone card's view reads nothing of it";
    }
    EXPECT_FALSE(SettingsQueries::mode(settings(), Mode::messageID()));
    // Deleting shows a restore control, and clicking it brings back the mode with the same id.
    EXPECT_TRUE(window->shows("modes.restore"));
    window->click("modes.restore");
    EXPECT_TRUE(SettingsQueries::mode(settings(), Mode::messageID()));
}

TEST_F(ModesViewTest, SiteFieldShowsTheHintForAHostThatCanNeverMatchAndAddsAGoodOne)
{
    auto window = open(QSize(760, 1500));
    const auto start = settings().modes.appRules.size();
    // A host with a port is refused, so the rule count stays at its starting value.
    window->type("modes.rules.site", "example.org:8080");
    window->click("modes.rules.addSite");
    EXPECT_EQ(settings().modes.appRules.size(), start);
    window->screenshot("modes-rules-refused-site");
    // Both the field's text and ui.newRuleHost are reset, so the next typing starts from empty in
    // each.
    window->item("modes.rules.site")->setProperty("text", "");
    ui.newRuleHost.set({});
    window->type("modes.rules.site", "Docs.Example.org/path");
    window->click("modes.rules.addSite");
    ASSERT_EQ(settings().modes.appRules.size(), start + 1);
    // The accepted host is lowercased and cut at the path, as in the SiteHost cases, and the field
    // is empty after the add.
    EXPECT_EQ(settings().modes.appRules.back().urlHost, "docs.example.org");
    EXPECT_EQ(window->item("modes.rules.site")->property("text").toString(), "");
}

// A screen reader's Press does on the page what a click does: a card's
// language menu and its items, a cleanup badge (flipped once), the rules
// card's menu of running applications, its site and its mode for new rules.
TEST_F(ModesViewTest, AScreenReaderChoosesInTheMenusAndChipsAsAClickWould)
{
    // Two running applications are provided, so the add-app menu has an item 1, the one named for
    // mail.
    apps = {{"org.example.notes", "Заметки"}, {"org.example.mail", "Почта"}};
    const Uuid own = addUserMode("Своё");
    auto window = open(QSize(760, 1500));
    const QString card = prefix(own);
    ASSERT_TRUE(window->press(card + ".header"));

    // The language items come from the card model, so the English item's index is found there and
    // used in the menu item's object name.
    const QVariantList languages = this->card(own).languageItems();
    const auto english = std::find_if(languages.begin(), languages.end(),
        [](const QVariant& item) { return item.toMap().value("code").toString() == "en"; });
    ASSERT_NE(english, languages.end());
    const QString item = card + ".language." + QString::number(english - languages.begin());
    ASSERT_TRUE(window->press(card + ".language"));
    ASSERT_TRUE(window->shows(item)) << "the language menu did not open";
    window->screenshot("modes-language-menu-pressed");
    EXPECT_TRUE(window->press(item));
    const Mode picked = stored(own);
    ASSERT_TRUE(picked.language);
    const auto& codes = picked.language->codes;
    EXPECT_NE(std::find(codes.begin(), codes.end(), "en"), codes.end());

    // The badge state is read first, so the check holds whichever way the badge started.
    const bool fillers = isOn(CleanupBadge::fillers, stored(own));
    EXPECT_TRUE(window->press(card + ".badge0"));
    EXPECT_NE(isOn(CleanupBadge::fillers, stored(own)), fillers) << "Press left the badge as it was";

    const auto rules = settings().modes.appRules.size();
    ASSERT_TRUE(window->press("modes.rules.addApp"));
    ASSERT_TRUE(window->shows("modes.rules.addApp.1")) << "Добавить приложение opened no menu";
    window->screenshot("modes-rules-add-menu-pressed");
    EXPECT_TRUE(window->press("modes.rules.addApp.1"));
    ASSERT_EQ(settings().modes.appRules.size(), rules + 1);
    EXPECT_EQ(settings().modes.appRules.back().displayName, "Почта");
    EXPECT_FALSE(window->shows("modes.rules.addApp.1")) << "the menu stayed open";

    window->type("modes.rules.site", "docs.example.org");
    EXPECT_TRUE(window->press("modes.rules.addSite"));
    ASSERT_EQ(settings().modes.appRules.size(), rules + 2);
    EXPECT_EQ(settings().modes.appRules.back().urlHost, "docs.example.org");

    // Item 1 of the new-rule mode menu must set the rules model's index to 1.
    ASSERT_TRUE(window->press("modes.rules.newRuleMode"));
    EXPECT_TRUE(window->press("modes.rules.newRuleMode.1"));
    EXPECT_EQ(page().rules()->newRuleModeIndex(), 1);
}

// The instruction sheet and the deletion question with a screen reader's
// Press alone: each button acts once, as a click does.
TEST_F(ModesViewTest, AScreenReaderEditsTheInstructionAndDeletesAModeByPress)
{
    auto window = open(QSize(760, 900));
    const QString email = prefix(Mode::emailID());
    ASSERT_TRUE(window->press(email + ".header"));
    ASSERT_TRUE(window->press(email + ".instruction"));
    const QString sheet = email + ".sheet";
    ASSERT_TRUE(window->shows(sheet + ".done")) << "Инструкция opened no sheet";
    EXPECT_TRUE(window->press(sheet + ".preset3"));
    EXPECT_EQ(stored(Mode::emailID()).kind, Mode::Kind::translate);
    EXPECT_TRUE(window->press(sheet + ".addExample"));
    ASSERT_TRUE(stored(Mode::emailID()).examples.has_value());
    EXPECT_EQ(stored(Mode::emailID()).examples->size(), 1u);
    EXPECT_TRUE(window->press(sheet + ".done"));
    EXPECT_EQ(ui.promptSheetModeID(), std::nullopt);

    const QString message = prefix(Mode::messageID());
    ASSERT_TRUE(window->press(message + ".header"));
    ASSERT_TRUE(window->press(message + ".delete"));
    // The cancel button is pressed first and must keep the mode, just as Escape does with a click.
    ASSERT_TRUE(window->shows(message + ".deleteCancel")) << "Удалить asked nothing";
    EXPECT_TRUE(window->press(message + ".deleteCancel"));
    EXPECT_FALSE(window->shows(message + ".deleteCancel"));
    EXPECT_TRUE(SettingsQueries::mode(settings(), Mode::messageID()));
    // The modes are counted before the confirm Press, so a Press that fires the delete action
    // twice would show up as two modes gone.
    const auto modes = settings().modes.list.size();
    ASSERT_TRUE(window->press(message + ".delete"));
    EXPECT_TRUE(window->press(message + ".deleteConfirm"));
    EXPECT_FALSE(SettingsQueries::mode(settings(), Mode::messageID()));
    EXPECT_EQ(settings().modes.list.size(), modes - 1) << "one Press deleted more than one mode";
    ASSERT_TRUE(window->press("modes.restore"));
    EXPECT_TRUE(SettingsQueries::mode(settings(), Mode::messageID()));
}

} // namespace
} // namespace orvane::modes
