/*
 * Tests the settings search: the fixed table of searchable items, and how SettingsViewModel turns
 * a query into results, sidebar, title and selection. It also covers the view model's back and
 * forward history and its health footer. Each fixture builds the shell over the ShellTest app
 * model. One variant supplies an Updates object that has not started, so the about page's update
 * switch becomes searchable only after start(). The helpers flatten the sidebar and results into
 * string lists for comparison.
 */
#include <QSignalSpy>

#include "app/settings/shell/SettingsSearchTable.h"
#include "app/settings/shell/SettingsViewModel.h"
#include "app/tests/shell/ShellFixture.h"
#include "core/common/SystemLocale.h"
#include "core/tests/updates/FakeUpdateFramework.h"
#include "core/updates/Updates.h"

namespace orvane::test {
namespace {

using settings::PageRegistry;
using settings::SettingsSearchTable::items;
using settings::SettingsViewModel;
using ui::SettingsSection;

TEST(SettingsSearchTable, ThirtyTwoItemsInTheirSections)
{
    // Counts items per section; the expected counts 8+5+7+2+2+2+6 add up to the total of 32.
    std::map<SettingsSection, int> perSection;
    for (const auto& item : items())
        ++perSection[item.section];
    EXPECT_EQ(items().size(), 32u);
    EXPECT_EQ(perSection, (std::map<SettingsSection, int>{{SettingsSection::general, 8}, {SettingsSection::audio, 5},
                              {SettingsSection::models, 7}, {SettingsSection::modes, 2},
                              {SettingsSection::dictionary, 2}, {SettingsSection::history, 2},
                              {SettingsSection::about, 6}}));
    EXPECT_EQ(items().front().title, "Горячие клавиши");
    EXPECT_EQ(items().back().title, "Что нового");
}

// The window's view-model answers searches through its sidebar and results.
class SettingsSearch : public ShellTest {
protected:
    // With an updater, the model is built with one that has not started yet.
    explicit SettingsSearch(bool withUpdater = false)
    {
        if (withUpdater) {
            updater = std::make_unique<Updates>(framework,
                nlohmann::json{
                    {"OrvaneUpdateFeedURL", "https://updates.example/feed.xml"}, {"OrvaneUpdatePublicKey", "key"}},
                defaults, windows);
            // Assigned before build(), so the model built there gets this not-yet-started updater.
            updates = updater.get();
        }
        build();
        // The shell reads both the app model and the page registry.
        shell = std::make_unique<SettingsViewModel>(*model, pages);
    }
    // The model goes before the updater it points to.
    ~SettingsSearch() override
    {
        // The shell is released before the model it was built on.
        shell.reset();
        model.reset();
    }

    QStringList sidebarIDs() const
    {
        QStringList ids;
        // The sidebar is a list of blocks, each a list of rows; ids are collected in order across
        // all blocks.
        for (const QVariant& block : shell->sidebar())
            for (const QVariant& row : block.toList())
                ids << row.toMap().value("id").toString();
        return ids;
    }
    // "general: Звук начала и конца записи" per found item, "audio:" for a header alone.
    QStringList found() const
    {
        QStringList lines;
        for (const QVariant& group : shell->results()) {
            const QVariantMap map = group.toMap();
            const QVariantList rows = map.value("items").toList();
            // A section matched only by its header shows as its id and a colon, as audio does for
            // "Звук".
            if (rows.isEmpty())
                lines << map.value("id").toString() + ":";
            for (const QVariant& row : rows)
                lines << map.value("id").toString() + ": " + row.toMap().value("title").toString();
        }
        return lines;
    }

    FakeUpdateFramework framework;
    FakeAppActivation windows;
    std::unique_ptr<Updates> updater;
    PageRegistry pages;
    std::unique_ptr<SettingsViewModel> shell;
};

// The same fixture, built with an updater.
class SettingsSearchWithUpdater : public SettingsSearch {
protected:
    SettingsSearchWithUpdater()
        : SettingsSearch(true)
    {
    }
};

TEST_F(SettingsSearch, QueriesAndWhatTheyFind)
{
    struct Case {
        QString query;
        QStringList found;
        QStringList sidebar;
    };
    // Each case gives a query with the lines and sidebar ids it should yield. Queries with no hits
    // leave both empty. The last case shows that surrounding whitespace is trimmed.
    const std::vector<Case> cases{
        {"F6", {"general: Горячие клавиши"}, {"general"}},
        {"пауза", {"audio: Режим без рук: остановить после тишины", "audio: Музыка и видео во время записи"},
            {"audio"}},
        {"api", {"models: Распознавание речи", "models: Обработка текста"}, {"models"}},
        {"Звук", {"general: Звук начала и конца записи", "audio:"}, {"general", "audio"}},
        {"галлюцинации", {"models: Отбрасывать «галлюцинации»"}, {"models"}},
        // The link row by what sends links on this desktop, not by another system's tools.
        {"ярлык", {"general: Управление ссылками orvane://"}, {"general"}},
        {"скрипт", {"general: Управление ссылками orvane://"}, {"general"}},
        {"Raycast", {}, {}},
        {"qwertyuiop", {}, {}},
        {"  F6\t", {"general: Горячие клавиши"}, {"general"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        shell->setQuery(c.query);
        // While searching, the title becomes the search text and no section stays selected.
        EXPECT_TRUE(shell->searching());
        EXPECT_EQ(shell->windowTitle(), shell->texts().value("search").toString());
        EXPECT_EQ(found(), c.found);
        EXPECT_EQ(sidebarIDs(), c.sidebar);
        EXPECT_EQ(shell->selection(), "");
    }
}

// The automatic-check switch is on the about page only where the updater
// runs; elsewhere the search does not offer it either.
TEST_F(SettingsSearch, TheUpdateSwitchIsNotOfferedWithoutAnUpdater)
{
    // Without an updater, not even the about header is found.
    shell->setQuery("обновлен");
    EXPECT_EQ(found(), QStringList{});
    EXPECT_EQ(sidebarIDs(), QStringList{});
}

TEST_F(SettingsSearchWithUpdater, TheUpdateSwitchIsOfferedOnceTheUpdaterRuns)
{
    shell->setQuery("обновлен");
    // The results change on start() alone, without the query being set again.
    EXPECT_EQ(found(), QStringList{}) << "the updater has not started";
    updater->start();
    ASSERT_TRUE(updater->isStarted());
    EXPECT_EQ(found(), QStringList{"about: Проверять обновления автоматически"});
    EXPECT_EQ(sidebarIDs(), QStringList{"about"});
}

TEST_F(SettingsSearch, TheWindowsOwnTextsAreRussianOnAnEnglishSystem)
{
    // The system locale reads as English only within this scope.
    SystemLocale::ScopedOverride english({"en", {"en-US"}});
    shell->setQuery("qwertyuiop");
    const QVariantMap texts = shell->texts();
    EXPECT_EQ(texts.value("searchPrompt").toString(), "Поиск настроек…");
    EXPECT_EQ(texts.value("search").toString(), "Поиск");
    EXPECT_EQ(texts.value("back").toString(), "Назад");
    EXPECT_EQ(texts.value("forward").toString(), "Вперёд");
    EXPECT_EQ(texts.value("show").toString(), "Показать");
    EXPECT_TRUE(texts.value("version").toString().startsWith("Версия ")) << texts.value("version").toString().toStdString();
    // The no-results text quotes the query in guillemets.
    EXPECT_EQ(texts.value("noResults").toString(), "Ничего не найдено по запросу «qwertyuiop»");
}

TEST_F(SettingsSearch, DiacriticsAndCaseAreIgnoredBothWays)
{
    shell->setQuery("почта");
    EXPECT_TRUE(found().isEmpty());
    shell->setQuery("ЖУРНАЛ");
    EXPECT_EQ(found(), QStringList{"about: Журнал"});
    // The title lacks the query word, so the match comes from the item's other search text.
    shell->setQuery("обучение");
    EXPECT_EQ(found(), QStringList{"dictionary: Учиться на моих исправлениях"});
    // "е" finds a word written with "ё" ("Отправлять отчёты об ошибках", keyword "отчёт").
    shell->setQuery("отчет");
    EXPECT_EQ(found(), QStringList{"general: Отправлять отчёты об ошибках"});
}

TEST_F(SettingsSearch, SpacesOnlyStartNoSearch)
{
    // A query of only spaces counts as empty: no search, the title goes back to the current
    // section, and the full sidebar shows.
    shell->setQuery("   ");
    EXPECT_FALSE(shell->searching());
    EXPECT_EQ(shell->windowTitle(), "Общие");
    EXPECT_EQ(sidebarIDs(), (QStringList{"general", "audio", "models", "modes", "dictionary", "history", "about"}));
    // Nothing is marked while the field holds text.
    EXPECT_EQ(shell->selection(), "");
    EXPECT_TRUE(shell->results().isEmpty());
    // Only a truly empty field restores the selection to the current section.
    shell->setQuery("");
    EXPECT_EQ(shell->selection(), "general");
}

TEST_F(SettingsSearch, GoingSomewhereEndsTheSearchAndBackAndForwardWalkTheHistory)
{
    // Counts currentChanged emissions, which should come only from real section changes.
    QSignalSpy current(shell.get(), &SettingsViewModel::currentChanged);
    EXPECT_FALSE(shell->canGoBack());
    shell->setQuery("пауза");
    // Going anywhere clears the query; going to the section already shown adds no step and emits
    // nothing.
    shell->go("general");
    EXPECT_EQ(shell->query(), "");
    EXPECT_FALSE(shell->canGoBack()) << "the current section adds no step";
    shell->go("audio");
    shell->go("models");
    // Two emissions: for audio and for models, but not for general.
    EXPECT_EQ(current.count(), 2);
    EXPECT_TRUE(shell->canGoBack());
    shell->goBack();
    EXPECT_EQ(shell->currentSection(), "audio");
    EXPECT_EQ(shell->windowTitle(), "Звук");
    EXPECT_TRUE(shell->canGoForward());
    shell->goForward();
    EXPECT_EQ(shell->currentSection(), "models");
    shell->goBack();
    // A new step after going back drops the forward history.
    shell->go("about");
    EXPECT_FALSE(shell->canGoForward());
}

TEST_F(SettingsSearch, TheFooterFollowsTheHealthProblemAndOpensWhatFixesIt)
{
    QSignalSpy health(shell.get(), &SettingsViewModel::healthChanged);
    // The hotkey tap starts inactive, so its problem is reported first.
    EXPECT_EQ(shell->healthProblem(), "Горячая клавиша не работает — нужен сеанс X11 с XInput 2");
    calls.clear();
    // This problem is fixed outside the app: the probe opens the input-monitoring permission and
    // no window opens.
    shell->fixHealthProblem();
    EXPECT_TRUE(callsMatching("open ").empty()) << "no window of this application brings the tap back";
    EXPECT_EQ(probe.opened, std::vector<SystemPermission>{SystemPermission::inputMonitoring});

    // The hotkeys work now; no engine is ready: the models page fixes that.
    model->setHotkeyTapActive(true);
    EXPECT_GE(health.count(), 1);
    EXPECT_EQ(shell->healthProblem(), "Модель распознавания не готова — открой Настройки → Модели");
    calls.clear();
    shell->fixHealthProblem();
    EXPECT_EQ(callsMatching("open "), std::vector<std::string>{"open settings"});
    EXPECT_EQ(shell->currentSection(), "models");
}

} // namespace
} // namespace orvane::test
