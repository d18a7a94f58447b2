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

// The QML view loaded from the Qt resource system for every test.
const QUrl view(QStringLiteral("qrc:/qt/qml/OrvaneHistory/HistoryView.qml"));

// What a screen reader walking down from `from` finds: each element's role and name.
void walk(QAccessibleInterface* from, std::vector<std::pair<QAccessible::Role, QString>>& found, int depth = 0)
{
    // Recursion stops at a null interface and below 60 levels.
    if (!from || depth > 60)
        return;
    // Each node is recorded before its children, so `found` follows the order of a walk from top
    // to bottom.
    found.emplace_back(from->role(), from->text(QAccessible::Name));
    for (int i = 0; i < from->childCount(); ++i)
        walk(from->child(i), found, depth + 1);
}

class HistoryViewTest : public HistoryFixture {
protected:
    // The demonstration history is built against a fixed clock, so times, day titles and
    // statistics stay the same in every run and screenshot.
    HistoryViewTest()
    {
        // The same morning as in the text tests: records a few minutes back fall on today, and
        // records 86400 seconds back fall on yesterday.
        main.manualClock().setNow(Dates::fromUnix(1797231600)); // 2026-12-14 10:00 Moscow
        // Made 300 seconds before 10:00, so its row reads 09:55. Two stored versions plus the
        // current text give "3 из 3".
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
        // The 16000 samples are what the player later receives.
        giveAudio(revised, 16000);
        // `newest` is kept for id lookups. It is the first row.
        newest = add(revised);
        HistoryRecord notInserted = make(now() - 900, "Купить молоко, хлеб и кофе по дороге домой");
        // The only record not inserted, so "не вставлено" is read once.
        notInserted.inserted = false;
        notInserted.appName = "Заметки";
        add(notInserted);
        // A recovered record from a day ago with empty texts, shown through the crash placeholder.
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
        // A record at a fixed earlier Unix time, unaffected by the manual clock.
        HistoryRecord old = make(Dates::fromUnix(1765000000), "Запись прошлого года");
        add(old);
    }
    Date now() const { return main.clock().now(); }

    void open()
    {
        // The screen wraps the model, reads the time through the lambda, and titles days in Moscow
        // time. runPending lets the first load finish before QML binds to it.
        screen = std::make_unique<HistoryScreen>(
            model, [this] { return now(); }, std::make_unique<DateTexts>("Europe/Moscow"));
        main.runPending();
        // The view gets the screen as its `viewModel` property in a 760×560 window.
        window = std::make_unique<QuickTestWindow>(
            view, QVariantMap{{"viewModel", QVariant::fromValue(static_cast<QObject*>(screen.get()))}}, QSize(760, 560));
        ASSERT_TRUE(window->loaded());
        // Lets layout and bindings finish before the first check.
        window->settle();
    }
    void settle()
    {
        // Model work on the main queue runs first, so its changes reach the view before it
        // settles.
        main.runPending();
        window->settle();
    }

    // Runs the control's Press as a screen reader does, then lets the view
    // settle; fails the test when the control offers no Press.
    void press(const QString& name)
    {
        // Press goes through the accessibility action, not a mouse click.
        ASSERT_TRUE(window->press(name));
        settle();
    }
    // Reads the `text` property of the item with that objectName.
    QString textOf(const QString& name) { return window->item(name)->property("text").toString(); }
    std::optional<HistoryRecord> stored(const Uuid& id) { return store.record(id); }

    HistoryRecord newest;
    // The model is built from the fixture's services when the test object is made. The screen and
    // window come only with open().
    HistoryViewModel model{services()};
    // `window` is declared after `screen`, so it is destroyed first and the QML view never
    // outlives the object it binds to.
    std::unique_ptr<HistoryScreen> screen;
    std::unique_ptr<QuickTestWindow> window;
};

TEST_F(HistoryViewTest, ListsTheDaysAndExpandsARowWithItsVersions)
{
    open();
    // Rows are named by their index in the list, and row 1 is the newest record.
    EXPECT_TRUE(window->shows("history.row.1.compact"));
    // Six records and their 47 words in all. Saved time rounds down to 0 minutes.
    EXPECT_EQ(window->item("history.statistics")->property("text").toString(),
        "6 диктовок · 47 слов · сэкономлено 0 мин");
    window->screenshot("history-window");

    // The quick buttons come while the pointer is over a row.
    EXPECT_FALSE(window->shows("history.row.1.compact.copy"));
    // Hover is set through the screen by the record id as a string. The quick buttons exist only
    // while it is set.
    screen->setHovered(QString::fromStdString(newest.id.string()), true);
    settle();
    ASSERT_TRUE(window->shows("history.row.1.compact.copy"));
    EXPECT_TRUE(window->shows("history.row.1.compact.rerun"));
    window->screenshot("history-row-hovered");
    // The compact copy button copies the record's final text.
    window->click("history.row.1.compact.copy");
    EXPECT_EQ(copied, std::vector<std::string>{newest.finalText});
    copied.clear();
    screen->setHovered(QString::fromStdString(newest.id.string()), false);
    settle();
    EXPECT_FALSE(window->shows("history.row.1.compact.copy"));

    // Clicking the compact row expands it in the shared UI state.
    window->click("history.row.1.compact");
    settle();
    EXPECT_EQ(ui.expandedRecordID(), newest.id);
    ASSERT_TRUE(window->shows("history.row.1.position"));
    // The current text is shown as the third state, so the restore button offers to bring back the
    // earlier one.
    EXPECT_EQ(window->item("history.row.1.position")->property("text").toString(), "3 из 3");
    EXPECT_EQ(window->item("history.row.1.restore")->property("text").toString(), "Вернуть прежний");
    EXPECT_TRUE(window->shows("history.row.1.play"));
    // Stepping back shows the second version. Its final text differs, and the restore button now
    // offers to make it the main text.
    window->click("history.row.1.previous");
    settle();
    EXPECT_EQ(window->item("history.row.1.position")->property("text").toString(), "2 из 3");
    EXPECT_EQ(window->item("history.row.1.restore")->property("text").toString(), "Сделать основным");
    EXPECT_EQ(window->item("history.row.1.text")->property("text").toString(), "Созвон перенесли на пятницу.");
    window->screenshot("history-row-versions");

    // Copy takes the shown version's text, not the record's final text.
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
    // The QQuickWindow that renders the list, whose frames are counted.
    QQuickWindow* scene = window->item("history.list")->window();
    ASSERT_NE(scene, nullptr);
    int frames = 0;
    // Each rendered frame adds one. The connection lives as long as the scene.
    QObject::connect(scene, &QQuickWindow::afterRendering, scene, [&frames] { ++frames; });
    QElapsedTimer elapsed;
    elapsed.start();
    // Events are pumped for 500 ms in 20 ms slices, so any running animation or timer would get to
    // draw.
    while (elapsed.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // No frame means no animation or binding keeps redrawing a still window.
    EXPECT_EQ(frames, 0);
}

TEST_F(HistoryViewTest, AScreenReaderOpensAndClosesARowAndReadsTheStatistics)
{
    open();
    // The statistics are in the accessibility tree and read with the same text as on screen.
    EXPECT_TRUE(window->reachable("history.statistics"));
    EXPECT_EQ(window->accessible("history.statistics")->text(QAccessible::Name),
        "6 диктовок · 47 слов · сэкономлено 0 мин");
    QAccessibleInterface* row = window->accessible("history.row.1.compact");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->actionInterface(), nullptr);
    // The row's accessible Press expands it, as a click does.
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(ui.expandedRecordID(), newest.id) << "Press opens the row";
    ASSERT_TRUE(window->shows("history.row.1.position"));
    QAccessibleInterface* header = window->accessible("history.row.1.header");
    ASSERT_NE(header, nullptr);
    // Press on the open row's header collapses it again.
    header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_NE(ui.expandedRecordID(), newest.id) << "Press on the open row's head closes it";
}

// Every button of a row does on a screen reader's Press what a click does.
TEST_F(HistoryViewTest, AScreenReaderPressesTheRowsButtonsAsAClickWould)
{
    open();
    // The record id as the string setHovered expects.
    const QString id = QString::fromStdString(newest.id.string());
    // The quick buttons, while the pointer is over the row.
    screen->setHovered(id, true);
    settle();
    press("history.row.1.compact.copy");
    EXPECT_EQ(copied, std::vector<std::string>{newest.finalText});
    press("history.row.1.compact.play");
    EXPECT_EQ(player.played, std::vector<std::size_t>{16000});
    press("history.row.1.compact.rerun");
    // The re-run menu is opened by Press. Escape closes it before hover is cleared.
    EXPECT_TRUE(window->shows("history.row.1.compact.rerunMenu.mode.0")) << "the re-run menu did not open";
    window->key(Qt::Key_Escape);
    settle();
    screen->setHovered(id, false);
    settle();

    press("history.row.1.compact");
    ASSERT_EQ(ui.expandedRecordID(), newest.id);
    // The version bar.
    press("history.row.1.previous");
    EXPECT_EQ(textOf("history.row.1.position"), "2 из 3");
    press("history.row.1.next");
    EXPECT_EQ(textOf("history.row.1.position"), "3 из 3");
    press("history.row.1.previous");
    // The action bar.
    copied.clear();
    press("history.row.1.copy");
    EXPECT_EQ(copied, std::vector<std::string>{"Созвон перенесли на пятницу."});
    press("history.row.1.play");
    EXPECT_EQ(player.played.size(), 2u);
    // Restoring the shown version 2 stores its text as the record's final text.
    press("history.row.1.restore");
    EXPECT_EQ(stored(newest.id)->finalText, "Созвон перенесли на пятницу.");
    // Исправить opens the editor and Отмена closes it, both by Press.
    press("history.row.1.edit");
    ASSERT_TRUE(window->shows("history.row.1.editor.area")) << "Исправить did not open the editor";
    window->screenshot("history-row-pressed-edit");
    press("history.row.1.cancel");
    EXPECT_FALSE(window->shows("history.row.1.editor.area"));
    // Press on the header collapses the row.
    press("history.row.1.header");
    EXPECT_EQ(ui.expandedRecordID(), std::nullopt);
}

// Every menu of a row opens on a screen reader's Press, and every item of
// it does on Press what a click does.
TEST_F(HistoryViewTest, AScreenReaderChoosesInTheRowsMenusAsAClickWould)
{
    // Today's third record: its original text differs from its final one.
    add(make(now() - 1000, "Встреча в среду.", "встреча в среду"));
    // The added record is today's third, so it takes row 3.
    open();
    press("history.row.1.compact");
    ASSERT_EQ(ui.expandedRecordID(), newest.id);

    // Ещё opens its menu. Its raw-text item says "show" or "hide" by the current state and closes
    // the menu once chosen.
    press("history.row.1.more");
    ASSERT_TRUE(window->shows("history.row.1.toggleRaw")) << "Ещё did not open its menu";
    EXPECT_EQ(textOf("history.row.1.toggleRaw"), "Показать исходный текст");
    window->screenshot("history-row-pressed-more");
    press("history.row.1.toggleRaw");
    EXPECT_TRUE(window->shows("history.row.1.raw")) << "the original text is not shown";
    EXPECT_FALSE(window->shows("history.row.1.toggleRaw")) << "the menu stayed open";
    press("history.row.1.more");
    EXPECT_EQ(textOf("history.row.1.toggleRaw"), "Скрыть исходный текст");
    press("history.row.1.toggleRaw");
    EXPECT_FALSE(window->shows("history.row.1.raw"));

    // The re-run menu: a mode, and another model through its submenu.
    press("history.row.1.rerun");
    ASSERT_TRUE(window->shows("history.row.1.rerunMenu.mode.1")) << "Распознать заново did not open its menu";
    // Choosing mode 1 asks the controller once for the newest record. finish completes that run
    // before the next request.
    press("history.row.1.rerunMenu.mode.1");
    ASSERT_EQ(reprocessing.calls.size(), 1u);
    EXPECT_EQ(reprocessing.calls[0].record, newest.id);
    reprocessing.finish();
    settle();
    press("history.row.1.rerun");
    // The engines entry opens a submenu. Its first engine re-runs with an engine id.
    press("history.row.1.rerunMenu.engines");
    ASSERT_TRUE(window->shows("history.row.1.rerunMenu.engine.0")) << "Другой моделью did not open its submenu";
    window->screenshot("history-row-pressed-engines");
    press("history.row.1.rerunMenu.engine.0");
    ASSERT_EQ(reprocessing.calls.size(), 2u);
    EXPECT_TRUE(reprocessing.calls[1].engineID.has_value());
    reprocessing.finish();
    settle();

    // Row 3's Ещё menu offers copying the raw text, which differs from its final text.
    press("history.row.3.compact");
    press("history.row.3.more");
    ASSERT_TRUE(window->shows("history.row.3.copyRaw"));
    copied.clear();
    press("history.row.3.copyRaw");
    EXPECT_EQ(copied, std::vector<std::string>{"встреча в среду"});
    press("history.row.1.compact");
    press("history.row.1.more");
    // Удалить in the Ещё menu removes the record from the store.
    press("history.row.1.delete");
    EXPECT_FALSE(stored(newest.id).has_value()) << "Удалить left the record";
}

// The toolbar's menus: the mode filter, the storage menu and its submenus,
// and the questions they ask, all chosen with Press.
TEST_F(HistoryViewTest, AScreenReaderChoosesInTheToolbarsMenusAsAClickWould)
{
    open();
    press("history.modeFilter");
    ASSERT_TRUE(window->shows("history.modeFilter.0")) << "the mode filter did not open its menu";
    const QString mode = textOf("history.modeFilter.0");
    press("history.modeFilter.0");
    // The filter's title becomes the chosen mode's text, and "all" brings back the title for all
    // modes.
    EXPECT_EQ(screen->modeFilterTitle(), mode);
    press("history.modeFilter");
    press("history.modeFilter.all");
    EXPECT_EQ(screen->modeFilterTitle(), "Все режимы");

    press("history.storage");
    ASSERT_TRUE(window->shows("history.openFolder")) << "the storage menu did not open";
    // Opening the folder is recorded once.
    press("history.openFolder");
    EXPECT_EQ(opened.size(), 1u);
    press("history.storage");
    press("history.storage.textRetention");
    ASSERT_TRUE(window->shows("history.textRetention.0")) << "Хранить текст did not open its submenu";
    window->screenshot("history-storage-pressed-text-retention");
    // The first text option is shorter than the current setting and would remove records, so a
    // question appears. Cancelling closes it.
    press("history.textRetention.0");
    ASSERT_TRUE(window->shows("history.retentionQuestion.cancel"));
    press("history.retentionQuestion.cancel");
    EXPECT_FALSE(window->shows("history.retentionQuestion.cancel"));
    press("history.storage");
    press("history.storage.audioRetention");
    ASSERT_TRUE(window->shows("history.audioRetention.0")) << "Хранить аудио did not open its submenu";
    // An audio option applies at once, with the value of the screen's first option.
    press("history.audioRetention.0");
    EXPECT_EQ(settings.settings().history.audioRetentionDays,
        screen->audioRetentionOptions().value(0).toMap().value("value").toInt());
    press("history.storage");
    // Clearing asks first. Cancelling leaves the store untouched.
    press("history.clear");
    ASSERT_TRUE(window->shows("history.clearQuestion.cancel"));
    press("history.clearQuestion.cancel");
    EXPECT_FALSE(window->shows("history.clearQuestion.cancel"));
    EXPECT_FALSE(store.ids().empty());
}

TEST_F(HistoryViewTest, AScreenReaderFindsTheDayTitlesBetweenTheRowsAndNothingHidden)
{
    open();
    std::vector<std::pair<QAccessible::Role, QString>> found;
    // The walk starts at the window's widget and covers the whole tree.
    walk(QAccessible::queryAccessibleInterface(&window->widget()), found);
    QStringList headings;
    QStringList names;
    for (const auto& [role, name] : found) {
        if (role == QAccessible::Heading)
            headings << name;
        names << name;
    }
    // The empty-state text is hidden while records exist and must not appear in the tree.
    EXPECT_FALSE(names.contains("Здесь появятся твои диктовки")) << "the hidden empty state is read among the records";
    EXPECT_EQ(names.count("не вставлено"), 1) << "only the one record not inserted says so";
    // A record's row tells when it was said and where it went.
    EXPECT_EQ(window->accessible("history.row.1.compact")->text(QAccessible::Description), "09:55 · Telegram");
    // A row without application or audio length reads only its time.
    EXPECT_EQ(window->accessible("history.row.4.compact")->text(QAccessible::Description), "10:00");
    // One title a day, no empty title in each record's row.
    ASSERT_GE(headings.size(), 2);
    // Day titles are headings in order, with today first.
    EXPECT_EQ(headings.value(0), "Сегодня");
    EXPECT_EQ(headings.value(1), "Вчера");
    EXPECT_FALSE(headings.contains(QString())) << headings.join(" | ").toStdString();
}

TEST_F(HistoryViewTest, CorrectingARecordOffersNewWordsAndSaves)
{
    open();
    // Row 2 is the record not inserted, the second newest.
    window->click("history.row.2.compact");
    settle();
    window->click("history.row.2.edit");
    settle();
    ASSERT_TRUE(window->shows("history.row.2.editor.area"));
    window->click("history.row.2.editor.area");
    // Ctrl+End puts the caret at the end before typing.
    window->key(Qt::Key_End, Qt::ControlModifier);
    window->type("history.row.2.editor.area", " ok Kubernetes");
    settle();
    // Only "Kubernetes" is offered: "ok" has too few letters to count as a new word.
    ASSERT_TRUE(window->shows("history.row.2.suggestion.0"));
    EXPECT_EQ(window->item("history.row.2.suggestion.0")->property("text").toString(), "Kubernetes");
    EXPECT_FALSE(window->shows("history.row.2.suggestion.1"));
    window->screenshot("history-row-editor");

    // Clicking a suggestion stores it in the dictionary's terms.
    window->click("history.row.2.suggestion.0");
    const auto terms = settings.settings().text.dictionary.terms();
    EXPECT_NE(std::find(terms.begin(), terms.end(), "Kubernetes"), terms.end());

    window->click("history.row.2.save");
    settle();
    const auto ids = store.ids();
    // ids[1] is the second newest record, the one edited in row 2. It is saved with the appended
    // words.
    EXPECT_EQ(store.record(ids[1])->finalText, "Купить молоко, хлеб и кофе по дороге домой ok Kubernetes");
    EXPECT_FALSE(window->shows("history.row.2.editor.area"));
}

TEST_F(HistoryViewTest, SearchingWithoutMatchesShowsTheEmptyState)
{
    open();
    // Matching ignores letter case: "REVIEW" finds the English record.
    window->type("history.search", "REVIEW");
    settle();
    EXPECT_EQ(screen->list().rowCount(), 2);
    // Typing appends, so the query becomes "REVIEW nothing" and no row matches.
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
    // The text option is set through the screen, not through the submenu.
    screen->setTextRetention(7); // the submenu's first option
    settle();
    ASSERT_TRUE(window->shows("history.retentionQuestion.confirm"));
    window->screenshot("history-retention-question");
    // Every other record is at most a day and 15 minutes old, so at 7 days only the old record
    // goes.
    EXPECT_TRUE(screen->retentionQuestionMessage().contains("Будет удалено записей: 1."));
    window->click("history.retentionQuestion.confirm");
    settle();
    // Confirming applies the setting and closes the question.
    EXPECT_EQ(settings.settings().history.textRetentionDays, 7);
    EXPECT_FALSE(window->shows("history.retentionQuestion.confirm"));
}

// The filter's and the storage's menus and the questions are made when they
// are first wanted: an opening that only reads the history makes none.
TEST_F(HistoryViewTest, AnOpeningThatOnlyReadsMakesNoMenuNorQuestion)
{
    open();
    // These objects are made only when first wanted, so right after opening none exists under the
    // root.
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
    // Choosing a mode also closes the menu.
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
    // Escape dismisses the question and resets the screen's flag, so the next request asks again.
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
    // Confirming deletes every record.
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
    // Collapsing the row through its header ends editing but keeps the typed draft.
    window->type("history.row.2.editor.area", " draft");
    window->click("history.row.2.header"); // collapsed: the edit is kept aside
    settle();
    EXPECT_EQ(ui.editingRecordID(), std::nullopt);
    window->click("history.row.2.compact");
    settle();
    // On reopening, the row notes the kept draft, and Исправить resumes it.
    ASSERT_TRUE(window->shows("history.row.2.draftNote"));
    window->screenshot("history-row-draft");
    window->click("history.row.2.edit");
    settle();
    EXPECT_TRUE(ui.editDraft().ends_with(" draft"));
}

TEST_F(HistoryViewTest, AnEmptyHistory)
{
    // The store is emptied before opening, so the first load is empty. The empty state is shown
    // and, unlike the hidden one, read by a screen reader.
    store.deleteAll();
    open();
    ASSERT_TRUE(window->shows("history.emptyText"));
    EXPECT_EQ(window->item("history.emptyText")->property("text").toString(), "Здесь появятся твои диктовки");
    EXPECT_TRUE(window->reachable("history.emptyText")) << "a screen reader reads the empty state";
    window->screenshot("history-empty");
}

} // namespace
} // namespace orvane::history::test
