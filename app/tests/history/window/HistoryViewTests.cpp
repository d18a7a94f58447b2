// The history window's QML view over a demonstration history in a real store,
// offscreen, driven by objectName, with screenshots.

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include "app/history/HistoryScreen.h"
#include "app/tests/history/HistoryFixture.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::history::test {
namespace {

using orvane::test::QuickTestWindow;

const QUrl view(QStringLiteral("qrc:/qt/qml/OrvaneHistory/HistoryView.qml"));

// What a screen reader walking down from `from` finds: each element's role and name.
void walk(QAccessibleInterface* from, std::vector<std::pair<QAccessible::Role, QString>>& found, int depth = 0)
{
    if (!from || depth > 60)
        return;
    found.emplace_back(from->role(), from->text(QAccessible::Name));
    for (int i = 0; i < from->childCount(); ++i)
        walk(from->child(i), found, depth + 1);
}

class HistoryViewTest : public HistoryFixture {
protected:
    HistoryViewTest()
    {
        main.manualClock().setNow(Dates::fromUnix(1797231600)); // 2026-12-14 10:00 Moscow
        HistoryRecord revised = make(now() - 300, "Созвон с командой перенесли на пятницу, 15:00.");
        revised.appName = "Telegram";
        revised.audioDuration = 7.2;
        revised.versions = std::vector<HistoryVersion>{
            {now() - 400, "созвон с командой перенесли на пятницу", "созвон с командой перенесли на пятницу",
                "Как есть", std::nullopt, "local.parakeet.v3"},
            {now() - 350, "созвон с командой перенесли на пятницу", "Созвон перенесли на пятницу.", "Письмо",
                std::nullopt, "local.parakeet.v3"},
        };
        revised.revisedAt = now() - 300;
        giveAudio(revised, 16000);
        newest = add(revised);
        HistoryRecord notInserted = make(now() - 900, "Купить молоко, хлеб и кофе по дороге домой");
        notInserted.inserted = false;
        notInserted.appName = "Заметки";
        add(notInserted);
        HistoryRecord recovered = make(now() - 86400, "");
        recovered.rawText = "";
        recovered.recovered = true;
        add(recovered);
        HistoryRecord long_ = make(now() - 86400 - 600,
            "Длинная диктовка о планах на квартал: обсудить бюджет, согласовать сроки релиза, подготовить "
            "презентацию для клиента и проверить почту вечером, чтобы ничего не забыть.");
        long_.appName = "Текстовый редактор";
        long_.audioDuration = 75;
        add(long_);
        add(make(now() - 86400 - 900, "Deploy review notes for the customer"));
        HistoryRecord old = make(Dates::fromUnix(1765000000), "Запись прошлого года");
        add(old);
    }
    Date now() const { return main.clock().now(); }

    void open()
    {
        screen = std::make_unique<HistoryScreen>(
            model, [this] { return now(); }, std::make_unique<DateTexts>("Europe/Moscow"));
        main.runPending();
        window = std::make_unique<QuickTestWindow>(
            view, QVariantMap{{"viewModel", QVariant::fromValue(static_cast<QObject*>(screen.get()))}}, QSize(760, 560));
        ASSERT_TRUE(window->loaded());
        window->settle();
    }
    void settle()
    {
        main.runPending();
        window->settle();
    }

    HistoryRecord newest;
    HistoryViewModel model{services()};
    std::unique_ptr<HistoryScreen> screen;
    std::unique_ptr<QuickTestWindow> window;
};

TEST_F(HistoryViewTest, ListsTheDaysAndExpandsARowWithItsVersions)
{
    open();
    EXPECT_TRUE(window->shows("history.row.1.compact"));
    EXPECT_EQ(window->item("history.statistics")->property("text").toString(),
        "6 диктовок · 47 слов · сэкономлено 0 мин");
    window->screenshot("history-window");

    // The quick buttons come while the pointer is over a row.
    EXPECT_FALSE(window->shows("history.row.1.compact.copy"));
    screen->setHovered(QString::fromStdString(newest.id.string()), true);
    settle();
    ASSERT_TRUE(window->shows("history.row.1.compact.copy"));
    EXPECT_TRUE(window->shows("history.row.1.compact.rerun"));
    window->screenshot("history-row-hovered");
    window->click("history.row.1.compact.copy");
    EXPECT_EQ(copied, std::vector<std::string>{newest.finalText});
    copied.clear();
    screen->setHovered(QString::fromStdString(newest.id.string()), false);
    settle();
    EXPECT_FALSE(window->shows("history.row.1.compact.copy"));

    window->click("history.row.1.compact");
    settle();
    EXPECT_EQ(ui.expandedRecordID(), newest.id);
    ASSERT_TRUE(window->shows("history.row.1.position"));
    EXPECT_EQ(window->item("history.row.1.position")->property("text").toString(), "3 из 3");
    EXPECT_EQ(window->item("history.row.1.restore")->property("text").toString(), "Вернуть прежний");
    EXPECT_TRUE(window->shows("history.row.1.play"));
    window->click("history.row.1.previous");
    settle();
    EXPECT_EQ(window->item("history.row.1.position")->property("text").toString(), "2 из 3");
    EXPECT_EQ(window->item("history.row.1.restore")->property("text").toString(), "Сделать основным");
    EXPECT_EQ(window->item("history.row.1.text")->property("text").toString(), "Созвон перенесли на пятницу.");
    window->screenshot("history-row-versions");

    window->click("history.row.1.copy");
    EXPECT_EQ(copied, std::vector<std::string>{"Созвон перенесли на пятницу."});
    window->click("history.row.1.play");
    settle();
    EXPECT_EQ(player.played, std::vector<std::size_t>{16000});
}

// Once its rows are shown the window draws nothing more until something
// changes: no frame for half a second.
TEST_F(HistoryViewTest, TheWindowStaysStillOnceItsRowsAreShown)
{
    open();
    ASSERT_TRUE(window->shows("history.row.1.compact"));
    QQuickWindow* scene = window->item("history.list")->window();
    ASSERT_NE(scene, nullptr);
    int frames = 0;
    QObject::connect(scene, &QQuickWindow::afterRendering, scene, [&frames] { ++frames; });
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    EXPECT_EQ(frames, 0);
}

TEST_F(HistoryViewTest, AScreenReaderOpensAndClosesARowAndReadsTheStatistics)
{
    open();
    EXPECT_TRUE(window->reachable("history.statistics"));
    EXPECT_EQ(window->accessible("history.statistics")->text(QAccessible::Name),
        "6 диктовок · 47 слов · сэкономлено 0 мин");
    QAccessibleInterface* row = window->accessible("history.row.1.compact");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->actionInterface(), nullptr);
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(ui.expandedRecordID(), newest.id) << "Press opens the row";
    ASSERT_TRUE(window->shows("history.row.1.position"));
    QAccessibleInterface* header = window->accessible("history.row.1.header");
    ASSERT_NE(header, nullptr);
    header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_NE(ui.expandedRecordID(), newest.id) << "Press on the open row's head closes it";
}

TEST_F(HistoryViewTest, AScreenReaderFindsTheDayTitlesBetweenTheRowsAndNothingHidden)
{
    open();
    std::vector<std::pair<QAccessible::Role, QString>> found;
    walk(QAccessible::queryAccessibleInterface(&window->widget()), found);
    QStringList headings;
    QStringList names;
    for (const auto& [role, name] : found) {
        if (role == QAccessible::Heading)
            headings << name;
        names << name;
    }
    EXPECT_FALSE(names.contains("Здесь появятся твои диктовки")) << "the hidden empty state is read among the records";
    EXPECT_EQ(names.count("не вставлено"), 1) << "only the one record not inserted says so";
    // A record's row tells when it was said and where it went.
    EXPECT_EQ(window->accessible("history.row.1.compact")->text(QAccessible::Description), "09:55 · Telegram");
    EXPECT_EQ(window->accessible("history.row.4.compact")->text(QAccessible::Description), "10:00");
    // One title a day, no empty title in each record's row.
    ASSERT_GE(headings.size(), 2);
    EXPECT_EQ(headings.value(0), "Сегодня");
    EXPECT_EQ(headings.value(1), "Вчера");
    EXPECT_FALSE(headings.contains(QString())) << headings.join(" | ").toStdString();
}

TEST_F(HistoryViewTest, CorrectingARecordOffersNewWordsAndSaves)
{
    open();
    window->click("history.row.2.compact");
    settle();
    window->click("history.row.2.edit");
    settle();
    ASSERT_TRUE(window->shows("history.row.2.editor.area"));
    window->click("history.row.2.editor.area");
    window->key(Qt::Key_End, Qt::ControlModifier);
    window->type("history.row.2.editor.area", " ok Kubernetes");
    settle();
    ASSERT_TRUE(window->shows("history.row.2.suggestion.0"));
    EXPECT_EQ(window->item("history.row.2.suggestion.0")->property("text").toString(), "Kubernetes");
    EXPECT_FALSE(window->shows("history.row.2.suggestion.1"));
    window->screenshot("history-row-editor");

    window->click("history.row.2.suggestion.0");
    const auto terms = settings.settings().text.dictionary.terms();
    EXPECT_NE(std::find(terms.begin(), terms.end(), "Kubernetes"), terms.end());

    window->click("history.row.2.save");
    settle();
    const auto ids = store.ids();
    EXPECT_EQ(store.record(ids[1])->finalText, "Купить молоко, хлеб и кофе по дороге домой ok Kubernetes");
    EXPECT_FALSE(window->shows("history.row.2.editor.area"));
}

TEST_F(HistoryViewTest, SearchingWithoutMatchesShowsTheEmptyState)
{
    open();
    window->type("history.search", "REVIEW");
    settle();
    EXPECT_EQ(screen->list().rowCount(), 2);
    window->type("history.search", " nothing");
    settle();
    ASSERT_TRUE(window->shows("history.emptyText"));
    EXPECT_EQ(window->item("history.emptyText")->property("text").toString(), "Ничего не найдено");
    window->screenshot("history-nothing-found");
}

TEST_F(HistoryViewTest, AShorterTextRetentionAsksWithTheNumberOfRecordsItRemoves)
{
    open();
    window->click("history.storage");
    settle();
    window->screenshot("history-storage-menu");
    window->key(Qt::Key_Escape);
    settle();
    screen->setTextRetention(7); // the submenu's first option
    settle();
    ASSERT_TRUE(window->shows("history.retentionQuestion.confirm"));
    window->screenshot("history-retention-question");
    EXPECT_TRUE(screen->retentionQuestionMessage().contains("Будет удалено записей: 1."));
    window->click("history.retentionQuestion.confirm");
    settle();
    EXPECT_EQ(settings.settings().history.textRetentionDays, 7);
    EXPECT_FALSE(window->shows("history.retentionQuestion.confirm"));
}

// The filter's and the storage's menus and the questions are made when they
// are first wanted: an opening that only reads the history makes none.
TEST_F(HistoryViewTest, AnOpeningThatOnlyReadsMakesNoMenuNorQuestion)
{
    open();
    for (const char* name : {"history.modeFilter.all", "history.textRetention.0", "history.clear",
             "history.clearQuestion", "history.retentionQuestion"})
        EXPECT_EQ(window->root()->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(HistoryViewTest, TheModeMenuFiltersAndGoesBackToAllModes)
{
    open();
    window->click("history.modeFilter");
    settle();
    ASSERT_TRUE(window->shows("history.modeFilter.0"));
    window->screenshot("history-mode-menu");
    const QString mode = window->item("history.modeFilter.0")->property("text").toString();
    window->click("history.modeFilter.0");
    settle();
    EXPECT_EQ(screen->modeFilterTitle(), mode);
    EXPECT_FALSE(window->shows("history.modeFilter.0")) << "the menu closes once a mode is chosen";
    window->click("history.modeFilter");
    settle();
    window->click("history.modeFilter.all");
    settle();
    EXPECT_EQ(screen->modeFilterTitle(), "Все режимы");
}

TEST_F(HistoryViewTest, DeletingEverythingAsksAndEscapeKeepsTheHistory)
{
    open();
    const std::size_t records = store.ids().size();
    window->click("history.storage");
    settle();
    window->click("history.clear");
    settle();
    ASSERT_TRUE(window->shows("history.clearQuestion.confirm"));
    window->key(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(window->shows("history.clearQuestion.confirm"));
    EXPECT_FALSE(screen->showClearConfirm());
    EXPECT_EQ(store.ids().size(), records);
    // Asked again, the question is there again.
    window->click("history.storage");
    settle();
    window->click("history.clear");
    settle();
    ASSERT_TRUE(window->shows("history.clearQuestion.confirm"));
    window->click("history.clearQuestion.confirm");
    settle();
    EXPECT_TRUE(store.ids().empty());
    EXPECT_FALSE(window->shows("history.clearQuestion.confirm"));
}

TEST_F(HistoryViewTest, ALeftEditIsNotedOnItsRow)
{
    open();
    window->click("history.row.2.compact");
    settle();
    window->click("history.row.2.edit");
    settle();
    window->type("history.row.2.editor.area", " draft");
    window->click("history.row.2.header"); // collapsed: the edit is kept aside
    settle();
    EXPECT_EQ(ui.editingRecordID(), std::nullopt);
    window->click("history.row.2.compact");
    settle();
    ASSERT_TRUE(window->shows("history.row.2.draftNote"));
    window->screenshot("history-row-draft");
    window->click("history.row.2.edit");
    settle();
    EXPECT_TRUE(ui.editDraft().ends_with(" draft"));
}

TEST_F(HistoryViewTest, AnEmptyHistory)
{
    store.deleteAll();
    open();
    ASSERT_TRUE(window->shows("history.emptyText"));
    EXPECT_EQ(window->item("history.emptyText")->property("text").toString(), "Здесь появятся твои диктовки");
    EXPECT_TRUE(window->reachable("history.emptyText")) << "a screen reader reads the empty state";
    window->screenshot("history-empty");
}

} // namespace
} // namespace orvane::history::test
