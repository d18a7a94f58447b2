/*
 * Tests for the settings window, in two layers: SettingsViewModel is driven directly against a
 * PageRegistry, and makeSettingsWindowContent is rendered in a QuickTestWindow and driven by
 * clicks, typing, keys and accessibility actions. Each test builds the app model through the
 * ShellTest fixture, then checks what the shared navigation state (current section, search query,
 * back and forward history) shows in the sidebar, the page and the window title. Screenshots are
 * written along the way for both palettes and both window sizes. Tests that switch to the dark
 * palette set it back to light before they end.
 */
#include <QAccessible>
#include <chrono>
#include <QQmlProperty>

#include "app/settings/pages/PageRegistry.h"
#include "app/settings/shell/SettingsViewModel.h"
#include "app/settings/window/SettingsWindowContent.h"
#include "app/tests/shell/ShellFixture.h"
#include "core/engine/EngineID.h"
#include "kit/quickhost/QuickSetup.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::test {
namespace {

using settings::PageEntry;
using settings::PageRegistry;
using settings::PageServices;
using settings::SettingsViewModel;
using ui::SettingsSection;

class SettingsWindow : public ShellTest { };

// The factory counts its calls and records which app it was served, so the test can check that the
// page model is made lazily, once, and handed the window's own AppModel.
TEST_F(SettingsWindow, PagesComeFromTheRegistryAndTheirModelsAreMadeOncePerWindow)
{
    AppModel& app = build();
    PageRegistry pages;
    int made = 0;
    AppModel* servedApp = nullptr;
    const QUrl general(QStringLiteral("qrc:/qt/qml/Test/General.qml"));
    // The factory gets the PageServices bundle and returns an owned QObject; the view model keeps
    // it and hands out the raw pointer.
    pages.add(SettingsSection::general, PageEntry{general, [&](PageServices& services) {
        ++made;
        servedApp = &services.app;
        auto model = std::make_unique<QObject>();
        model->setObjectName("general model");
        return model;
    }});

    SettingsViewModel model(app, pages);
    EXPECT_EQ(model.currentSection(), "general");
    EXPECT_EQ(model.pageComponent(), general);
    QObject* first = model.pageModel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), "general model");
    EXPECT_EQ(servedApp, &app);

    // A section nobody registered: the kit's empty page with the section's title.
    model.go("audio");
    // The audio section has no registered entry, so the view model falls back to its built-in
    // empty page and gives it a title property.
    EXPECT_EQ(model.pageComponent(), SettingsViewModel::emptyPage);
    EXPECT_EQ(model.pageModel()->property("title").toString(), "Звук");

    model.go("general");
    // Coming back to general gives the same object that was made first, which is why made is still
    // 1.
    EXPECT_EQ(model.pageModel(), first);
    EXPECT_EQ(made, 1);
    // Unknown raw values go nowhere.
    model.go("nowhere");
    EXPECT_EQ(model.currentSection(), "general");
}

TEST_F(SettingsWindow, TheViewModelFollowsNavigationFromElsewhere)
{
    AppModel& app = build();
    PageRegistry pages;
    SettingsViewModel model(app, pages);
    int changes = 0;
    // Navigation goes through app.ui(), not through the view model, so this checks that the view
    // model is subscribed to the shared state and emits exactly one change for it.
    QObject::connect(&model, &SettingsViewModel::currentChanged, [&] { ++changes; });
    app.ui().settings.navigation.go(SettingsSection::dictionary);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model.sectionTitle(), "Словарь");
}

TEST_F(SettingsWindow, ASectionWithoutAPageShowsItsTitle)
{
    AppModel& app = build();
    // Only the general page is registered here.
    PageRegistry pages;
    // The general entry is copied from the built-in registry so one real page exists beside the
    // unregistered history section.
    pages.add(SettingsSection::general, *settings::builtInPages().find(SettingsSection::general));
    // Navigation is set before the window is created, so the window must open straight onto the
    // empty page rather than reach it by a change.
    app.ui().settings.navigation.go(SettingsSection::history);
    QuickTestWindow window(settings::makeSettingsWindowContent(app, pages), QSize(900, 640));
    ASSERT_TRUE(window.loaded());
    QQuickItem* title = window.item("emptyPage.title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), "История");

    app.ui().settings.navigation.go(SettingsSection::general);
    // settle lets the QML bindings and the page loader catch up with the navigation change before
    // visibility is checked.
    window.settle();
    EXPECT_FALSE(window.shows("emptyPage.title"));
    app.ui().settings.navigation.go(SettingsSection::history);
    window.settle();
    ASSERT_TRUE(window.shows("emptyPage.title"));
    window.screenshot("settings-empty-page");
}

// The window's content in a window of its own, as the window manager hosts it.
class SettingsShellWindow : public SettingsWindow {
protected:
    // The window is kept in the fixture, not on the stack, so a test can destroy it mid-way, for
    // example before it switches the palette back.
    QuickTestWindow& open(QSize size = QSize(900, 640))
    {
        window = std::make_unique<QuickTestWindow>(settings::makeSettingsWindowContent(build()), size);
        return *window;
    }
    // The top-level window's title follows the current section, and while a search is active it
    // shows the search title instead.
    QString title() { return window->widget().window()->windowTitle(); }
    QString text(const QString& name) { return window->item(name)->property("text").toString(); }

    std::unique_ptr<QuickTestWindow> window;
};

TEST_F(SettingsShellWindow, SidebarSearchResultsAndBackToTheSection)
{
    QuickTestWindow& w = open();
    ASSERT_TRUE(w.loaded());
    for (const char* id : {"general", "audio", "models", "modes", "dictionary", "history", "about"})
        EXPECT_TRUE(w.shows(QString("settings.sidebar.") + id)) << id;
    EXPECT_EQ(title(), "Общие");
    w.screenshot("settings-shell-light");

    // With the query "F6" the sidebar narrows to the sections that have matches, here only
    // general, and the result list holds exactly one entry.
    w.type("settings.search", "F6");
    EXPECT_EQ(model->ui().settings.navigation.query(), "F6");
    EXPECT_EQ(title(), "Поиск");
    EXPECT_TRUE(w.shows("settings.sidebar.general"));
    EXPECT_FALSE(w.shows("settings.sidebar.audio"));
    EXPECT_TRUE(w.shows("settings.results.general.0"));
    EXPECT_FALSE(w.shows("settings.results.general.1"));
    w.screenshot("settings-search-f6");

    // Picking a result clears the query, which brings back the full sidebar and empties the search
    // field.
    w.click("settings.results.general.0");
    EXPECT_EQ(model->ui().settings.navigation.query(), "");
    EXPECT_TRUE(w.shows("settings.sidebar.audio"));
    EXPECT_EQ(text("settings.search"), "");
    EXPECT_EQ(title(), "Общие");
}

TEST_F(SettingsShellWindow, AScreenReaderPressesWhatAHandClicks)
{
    QuickTestWindow& w = open();
    w.type("settings.search", "F6");
    // press goes through the accessibility action rather than a mouse click, and returns false if
    // the item offers no press action.
    ASSERT_TRUE(w.press("settings.results.general.0"));
    EXPECT_EQ(model->ui().settings.navigation.query(), "");
    ASSERT_TRUE(w.press("settings.sidebar.audio"));
    EXPECT_EQ(model->ui().settings.navigation.current(), SettingsSection::audio);
    // The history is general then audio, so Back returns to general.
    ASSERT_TRUE(w.press("settings.back"));
    EXPECT_EQ(model->ui().settings.navigation.current(), SettingsSection::general);
}

TEST_F(SettingsShellWindow, NoResultsNamesTheSearch)
{
    QuickTestWindow& w = open();
    w.type("settings.search", "qwertyuiop");
    EXPECT_TRUE(w.shows("settings.noResults"));
    // The empty-result message quotes the typed query back to the user.
    EXPECT_EQ(text("settings.noResults"), "Ничего не найдено по запросу «qwertyuiop»");
    for (const char* id : {"general", "audio", "models", "modes", "dictionary", "history", "about"})
        EXPECT_FALSE(w.shows(QString("settings.sidebar.") + id)) << id;
    w.screenshot("settings-search-nothing");
}

TEST_F(SettingsShellWindow, BackAndForwardByButtonAndKeys)
{
    QuickTestWindow& w = open();
    // At the start there is no history, so Back is disabled.
    EXPECT_FALSE(w.item("settings.back")->isEnabled());
    w.click("settings.sidebar.audio");
    w.click("settings.sidebar.about");
    // Trace: general, then audio, then about; each step below moves one place in that history, by
    // button, by Ctrl with a bracket key, or by Alt with an arrow key.
    EXPECT_EQ(title(), "О программе");
    w.click("settings.back");
    EXPECT_EQ(title(), "Звук");
    EXPECT_TRUE(w.item("settings.forward")->isEnabled());
    w.key(Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(title(), "Общие");
    w.key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(title(), "Звук");
    w.key(Qt::Key_BracketRight, Qt::ControlModifier);
    EXPECT_EQ(title(), "О программе");
    w.key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(model->ui().settings.navigation.current(), SettingsSection::audio);
}

TEST_F(SettingsShellWindow, BackAndForwardEndASearch)
{
    QuickTestWindow& w = open();
    w.click("settings.sidebar.audio");
    // After audio and Back the user stands on general with audio ahead, so both Forward (Ctrl+])
    // and Back (Ctrl+[) have somewhere to go.
    w.click("settings.back");
    struct Step {
        Qt::Key key;
        const char* section;
    };
    for (const Step step : {Step{Qt::Key_BracketRight, "Звук"}, Step{Qt::Key_BracketLeft, "Общие"}}) {
        w.type("settings.search", "F6");
        ASSERT_EQ(title(), "Поиск");
        ASSERT_TRUE(w.shows("settings.results.general.0"));
        // Moving through history while a search is open must end the search: the query, the field
        // text and the result list all clear.
        w.key(step.key, Qt::ControlModifier);
        EXPECT_EQ(title(), step.section);
        EXPECT_EQ(model->ui().settings.navigation.query(), "");
        EXPECT_EQ(text("settings.search"), "");
        EXPECT_FALSE(w.shows("settings.results.general.0"));
    }
}

TEST_F(SettingsShellWindow, ControlsStayInsideTheirCardAtTheLargeAndTheSmallestWindow)
{
    QuickTestWindow& w = open();
    w.click("settings.sidebar.modes");
    // A new mode is appended to the list, so its card has the last index, size - 1.
    w.click("modes.add");
    w.settle();
    const QString card = QStringLiteral("modes.card%1").arg(model->currentSettings().modes.list.size() - 1);
    for (const QSize size : {QSize(900, 640), QSize(760, 540)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        // The modes page is opened again after each resize so its layout is rebuilt at the new
        // size; the new card is expected to still be open.
        w.click("settings.sidebar.modes");
        w.settle();
        ASSERT_TRUE(w.shows(card + ".delete")) << "the new mode's card is open";
        for (const char* part : {".header", ".name", ".hotkey", ".engine", ".language", ".ai", ".more", ".makeDefault",
                 ".delete"}) {
            // Parts a card does not show (for example optional rows) are skipped; only visible
            // parts must lie inside the card's bounds.
            if (w.shows(card + part)) {
                EXPECT_TRUE(liesInside(w.item(card + part), w.item(card)));
            }
        }
        w.screenshot("settings-modes-open-card-" + std::to_string(size.width()));

        w.click("settings.sidebar.about");
        w.settle();
        // Tiles are numbered from 0 and the loop stops at the first index that is not shown, so it
        // covers however many stat tiles the page has.
        for (int i = 0; w.shows(QStringLiteral("about.stat.%1").arg(i)); ++i) {
            const QString tile = QStringLiteral("about.stat.%1").arg(i);
            QQuickItem* label = w.item(tile + ".label");
            EXPECT_TRUE(liesInside(label, w.item(tile)));
            EXPECT_FALSE(label->property("truncated").toBool())
                << tile.toStdString() << ": " << label->property("text").toString().toStdString();
        }
        w.screenshot("settings-about-" + std::to_string(size.width()));
    }
}

TEST_F(SettingsShellWindow, AScreenReaderFindsAControlWhereItIsDrawnAfterTheWindowMoved)
{
    QuickTestWindow& w = open();
    QWidget* top = w.widget().window();
    // Two positions are used because a stale screen offset only shows once the window has moved
    // from where the accessible geometry was first worked out.
    for (const QPoint to : {QPoint(40, 30), QPoint(140, 85)}) {
        top->move(to);
        w.settle();
        for (const char* name : {"settings.back", "settings.search", "settings.sidebar.audio"}) {
            QQuickItem* item = w.item(name);
            // Where an item is drawn on screen is its scene origin mapped through the hosting
            // widget to global coordinates; the accessible rectangle must start at the same point.
            const QPoint drawn = w.widget().mapToGlobal(item->mapToScene(QPointF(0, 0)).toPoint());
            QAccessibleInterface* accessible = w.accessible(name);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->rect().topLeft(), drawn) << name << " with the window at " << to.x() << "," << to.y();
        }
    }
}

TEST_F(SettingsShellWindow, HealthFooterShowsTheProblemAndOpensItsFix)
{
    QuickTestWindow& w = open();
    ASSERT_TRUE(w.shows("settings.health"));
    EXPECT_EQ(text("settings.health"), "Горячая клавиша не работает — нужен сеанс X11 с XInput 2");
    // calls is cleared so that only what the footer click triggers is checked: it opens the
    // input-monitoring permission through the probe and opens no folder.
    calls.clear();
    w.click("settings.health");
    EXPECT_TRUE(callsMatching("open ").empty());
    EXPECT_EQ(probe.opened, std::vector<SystemPermission>{SystemPermission::inputMonitoring});

    // The footer follows the problem while the window stays open.
    model->setHotkeyTapActive(true);
    w.settle();
    EXPECT_EQ(text("settings.health"), "Модель распознавания не готова — открой Настройки → Модели");
}

TEST_F(SettingsShellWindow, TheFooterGoesWhenTheLastProblemDoes)
{
    // With the speech engine ready and the hotkey tap active there is no problem left, so the
    // footer has to disappear.
    setAvailability(EngineID::appleSpeech, EngineAvailability::ready());
    QuickTestWindow& w = open();
    ASSERT_TRUE(w.shows("settings.health"));
    model->setHotkeyTapActive(true);
    ASSERT_EQ(model->healthProblem(), std::nullopt);
    w.settle();
    EXPECT_FALSE(w.shows("settings.health"));
}

TEST_F(SettingsShellWindow, DarkScreenshot)
{
    kit::QuickSetup::useDarkPalette(true);
    QuickTestWindow& w = open();
    w.click("settings.sidebar.models");
    w.screenshot("settings-shell-dark");
    // The window is destroyed before the palette goes back to light, so the next test starts with
    // a light palette and no dark window left over.
    window.reset();
    kit::QuickSetup::useDarkPalette(false);
}

// What a user with the smallest window sees of the models page (both tabs) and
// the dictionary page, in both palettes: the page is there, and the pictures
// are looked at for clipped or overlapping controls.
TEST_F(SettingsShellWindow, ModelsAndDictionaryPagesAtTheSmallestWindow)
{
    for (const bool dark : {false, true}) {
        const std::string palette = dark ? "dark" : "light";
        kit::QuickSetup::useDarkPalette(dark);
        // open replaces the window on every pass, so each palette gets a fresh window at the
        // smallest size.
        QuickTestWindow& w = open(QSize(760, 540));
        ASSERT_TRUE(w.loaded());
        w.click("settings.sidebar.models");
        ASSERT_TRUE(w.shows("models.tab.speech")) << palette;
        w.screenshot("settings-smallest-models-speech-" + palette);
        w.click("models.tab.text");
        ASSERT_TRUE(w.shows("models.tab.text"));
        w.screenshot("settings-smallest-models-text-" + palette);
        // The speech tab is selected again so the page is left on its first tab before moving on.
        w.click("models.tab.speech");
        w.click("settings.sidebar.dictionary");
        ASSERT_TRUE(w.shows("dictionary.import")) << palette;
        w.screenshot("settings-smallest-dictionary-" + palette);
        window.reset();
    }
    kit::QuickSetup::useDarkPalette(false);
}

// No field of any section shows its placeholder cut short at the smallest
// window: "Новое слово или формы через запятую" read "Новое сл…".
TEST_F(SettingsShellWindow, NoPlaceholderIsCutShortAtTheSmallestWindow)
{
    QuickTestWindow& w = open(QSize(760, 540));
    ASSERT_TRUE(w.loaded());
    // The first page is scanned before any click; general is scanned again inside the loop, and
    // removeDuplicates folds the repeated reports together.
    QStringList clipped = w.clippedPlaceholders();
    for (const char* id : {"general", "audio", "models", "modes", "dictionary", "history", "about"}) {
        w.click(QString("settings.sidebar.") + id);
        clipped << w.clippedPlaceholders();
        // The models page has two tabs and only one is drawn at a time, so the text tab is scanned
        // separately.
        if (QString(id) == "models") {
            w.click("models.tab.text");
            clipped << w.clippedPlaceholders();
            w.click("models.tab.speech");
        }
    }
    clipped.removeDuplicates();
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join("\n").toStdString();
}

} // namespace
} // namespace orvane::test
