// The window's view-model and its list model over the fixture's store.

#include <QSignalSpy>

#include <thread>

#include "app/history/HistoryScreen.h"
#include "app/tests/history/HistoryFixture.h"

namespace orvane::history::test {
namespace {

// Sets the manual clock and stores three records made one minute, one day and ten days before now.
class HistoryScreenTest : public HistoryFixture {
protected:
    HistoryScreenTest()
    {
        main.manualClock().setNow(Dates::fromUnix(1797231600)); // 2026-12-14 10:00 Moscow
        today = add(make(now() - 60, "Сегодняшняя запись"));
        yesterday = add(make(now() - 86400, "Вчерашняя запись"));
        older = add(make(now() - 86400 * 10, "Старая запись"));
    }
    // Every time in these tests comes from the manual clock, so it moves only when a test sets it.
    Date now() const { return main.clock().now(); }
    // The window's view-model once it has read the whole history.
    std::unique_ptr<HistoryScreen> open()
    {
        // The screen reads through the shared model, with the manual clock and day titles in the
        // Moscow zone. runPending delivers the reads the screen queued on the main scheduler.
        auto screen = std::make_unique<HistoryScreen>(
            model, [this] { return now(); }, std::make_unique<DateTexts>("Europe/Moscow"));
        main.runPending();
        return screen;
    }
    // Reads one role of one row through the Qt list model.
    QVariant data(HistoryScreen& screen, int row, int role)
    {
        return screen.list().data(screen.list().index(row), role);
    }

    HistoryRecord today, yesterday, older;
    // The model is built before the constructor body runs, so the view model already exists when
    // the records are stored.
    HistoryViewModel model{services()};
};

TEST_F(HistoryScreenTest, ListsDaysAndRecordsAndTheStatisticsOfTheWholeHistory)
{
    auto screen = open();
    auto& list = screen->list();
    // Three records on three days give six rows, with a title before each record.
    ASSERT_EQ(list.rowCount(), 6);
    EXPECT_EQ(data(*screen, 0, HistoryListModel::titleRole).toString(), "Сегодня");
    EXPECT_EQ(data(*screen, 1, HistoryListModel::previewRole).toString(), "Сегодняшняя запись");
    // The record made 60 seconds before the clock's time shows the minute before it.
    EXPECT_EQ(data(*screen, 1, HistoryListModel::timeRole).toString(), "09:59");
    EXPECT_EQ(data(*screen, 2, HistoryListModel::titleRole).toString(), "Вчера");
    // The ten-day-old record's day gets a day-and-month title.
    EXPECT_EQ(data(*screen, 4, HistoryListModel::titleRole).toString(), "4 декабря");
    // Three records of two words each.
    EXPECT_EQ(screen->statistics(), "3 диктовки · 6 слов · сэкономлено 0 мин");
    EXPECT_FALSE(screen->empty());

    // The query is trimmed and matched regardless of case, which leaves one title and the old
    // record.
    screen->setQuery("  старая ");
    main.runPending();
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(data(*screen, 1, HistoryListModel::recordIDRole).toString().toStdString(), older.id.string());
    // The statistics stay those of the whole history while a search narrows the list.
    EXPECT_EQ(screen->statistics(), "3 диктовки · 6 слов · сэкономлено 0 мин");

    screen->setQuery("нет такого");
    main.runPending();
    EXPECT_TRUE(screen->empty());
    EXPECT_EQ(screen->emptyText(), "Ничего не найдено");
    // A blank query brings the full list back at once, because rowCount is checked without running
    // the queue.
    screen->setQuery("   ");
    EXPECT_EQ(list.rowCount(), 6);
    // No record uses this mode, so the filter shows nothing and the empty text is the search one.
    screen->setModeFilter("Письмо");
    EXPECT_TRUE(screen->empty());
    EXPECT_EQ(screen->emptyText(), "Ничего не найдено");
    EXPECT_EQ(screen->modeFilterTitle(), "Письмо");
    screen->clearModeFilter();
    EXPECT_EQ(screen->modeFilterTitle(), "Все режимы");
    // modeNames lists only the names that records use.
    EXPECT_EQ(screen->modeNames(), QStringList{QString::fromStdString(Mode::clean().name)});
}

TEST_F(HistoryScreenTest, SearchFindsFinalOrRawTextIgnoringCaseAndSpacesAround)
{
    // Both records are newer than today's record, so they are listed first. The first has the word
    // only in its raw text.
    add(make(now() - 30, "Итог", "черновик про Москву"));
    add(make(now() - 40, "Ёлка и ещё", "ёлка"));
    auto screen = open();
    auto texts = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < screen->list().rowCount(); ++row)
            if (!data(*screen, row, HistoryListModel::isDayRole).toBool())
                out.push_back(data(*screen, row, HistoryListModel::previewRole).toString().toStdString());
        return out;
    };
    using Texts = std::vector<std::string>;
    // Each query is applied and the queue is run before the record previews are compared, leaving
    // out day rows.
    const std::pair<QString, Texts> cases[] = {
        {"", {"Итог", "Ёлка и ещё", "Сегодняшняя запись", "Вчерашняя запись", "Старая запись"}},
        {" \t ", {"Итог", "Ёлка и ещё", "Сегодняшняя запись", "Вчерашняя запись", "Старая запись"}},
        {"  ВЧЕРАШНЯЯ ", {"Вчерашняя запись"}},
        {"москв", {"Итог"}}, // only the raw text has it
        {"ёЛКА", {"Ёлка и ещё"}},
        {"запись", {"Сегодняшняя запись", "Вчерашняя запись", "Старая запись"}},
        {"нет такого", {}},
    };
    for (const auto& [query, expected] : cases) {
        screen->setQuery(query);
        main.runPending();
        EXPECT_EQ(texts(), expected) << query.toStdString();
    }
}

TEST_F(HistoryScreenTest, TheStoreIsSearchedOffTheMainThreadAndOnlyTheNewestAnswerIsShown)
{
    auto screen = open();
    auto shownIDs = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < screen->list().rowCount(); ++row)
            if (!data(*screen, row, HistoryListModel::isDayRole).toBool())
                out.push_back(data(*screen, row, HistoryListModel::recordIDRole).toString().toStdString());
        return out;
    };
    const std::vector<std::string> everything{today.id.string(), yesterday.id.string(), older.id.string()};
    // From here on searches wait in heldTasks, so the test decides which answer arrives first.
    holdQueue = true;
    screen->setQuery("старая");
    screen->setQuery("вчерашняя");
    main.runPending();
    // Each query queued its own search task.
    ASSERT_EQ(heldTasks.size(), 2u);
    // Until an answer comes the list keeps what it showed.
    EXPECT_EQ(shownIDs(), everything);

    // The answer to the newer query runs first.
    heldTasks[1]();
    main.runPending();
    EXPECT_EQ(shownIDs(), std::vector<std::string>{yesterday.id.string()});
    // The answer to the older query comes late and is dropped.
    heldTasks[0]();
    main.runPending();
    EXPECT_EQ(shownIDs(), std::vector<std::string>{yesterday.id.string()});

    // A mode filter over the same query reuses its answer; clearing the
    // query shows everything at once.
    heldTasks.clear();
    screen->setModeFilter(QString::fromStdString(Mode::clean().name));
    EXPECT_TRUE(heldTasks.empty());
    EXPECT_EQ(shownIDs(), std::vector<std::string>{yesterday.id.string()});
    screen->setQuery(" ");
    EXPECT_TRUE(heldTasks.empty());
    EXPECT_EQ(shownIDs(), everything);
}

// Searches come from the views: once the last one has gone (the window
// closed, the settings section left), the store gives back what its searches
// keep; the next view's searches make it again.
TEST_F(HistoryScreenTest, WhenTheLastViewGoesTheStoreGivesBackWhatItsSearchesKeep)
{
    // Search readers are kept only when more than one hardware thread is reported, so the
    // expectation follows the machine.
    const bool withReaders = std::thread::hardware_concurrency() > 1;
    auto window = open();
    // Two screens over one model stand for two views open at the same time.
    auto section = open();
    window->setQuery("запись");
    main.runPending();
    EXPECT_EQ(store.keepsSearchReaders(), withReaders);

    section.reset();
    EXPECT_EQ(store.keepsSearchReaders(), withReaders) << "a view is still showing";
    // Destroying the last view releases the readers at once, without running the queue.
    window.reset();
    EXPECT_FALSE(store.keepsSearchReaders());

    auto again = open();
    again->setQuery("вчерашняя");
    main.runPending();
    EXPECT_EQ(store.keepsSearchReaders(), withReaders);
    EXPECT_EQ(again->list().rowCount(), 2) << "the day and the one record found";
}

TEST_F(HistoryScreenTest, TheNewestRecordsShowBeforeTheWholeHistoryIsRead)
{
    // A hundred more records, two to about four minutes before now, which are still on today and
    // older than today's first record.
    for (int i = 0; i < 100; ++i)
        add(make(now() - 120 - i, "запись " + std::to_string(i)));
    // Built without running the queue, so the test sees the screen while it is still loading.
    HistoryScreen screen(model, [this] { return now(); }, std::make_unique<DateTexts>("Europe/Moscow"));
    EXPECT_TRUE(screen.loading());
    EXPECT_FALSE(screen.empty());
    // One title and the first page of the newest records are shown before the rest is read.
    EXPECT_EQ(screen.list().rowCount(), 1 + static_cast<int>(HistoryScreen::firstPage));
    // Until then the statistics line says so rather than nothing.
    EXPECT_EQ(screen.statistics(), "Статистика загружается…");
    // The rest follows the rows shown: the view keeps the rows it made for them.
    QSignalSpy reset(&screen.list(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&screen.list(), &QAbstractItemModel::rowsInserted);
    main.runPending();
    EXPECT_FALSE(screen.loading());
    // Today's title and 101 records, then yesterday's title and record, then the old day's title
    // and record.
    EXPECT_EQ(screen.list().rowCount(), 1 + 101 + 1 + 1 + 1 + 1);
    EXPECT_EQ(reset.count(), 0);
    // The rest arrives as one insertion that starts after the first page, not as a reset.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1 + static_cast<int>(HistoryScreen::firstPage));
    EXPECT_EQ(inserted[0][2].toInt(), screen.list().rowCount() - 1);
    EXPECT_EQ(data(screen, screen.list().rowCount() - 1, HistoryListModel::previewRole).toString(), "Старая запись");
    // 103 records of two words each.
    EXPECT_EQ(screen.statistics(), "103 диктовки · 206 слов · сэкономлено 5 мин");
}

// A shorter retention chosen before the list has read the whole history
// counts the records in the store, not those the list has read.
TEST_F(HistoryScreenTest, AShorterRetentionCountsTheStoredRecordsWhileTheListIsLoading)
{
    // The records are forty days old, inside the stored 90-day retention but outside 30 days.
    for (int i = 0; i < 100; ++i)
        add(make(now() - 86400 * 40 - i, "давняя запись " + std::to_string(i)));
    settings.update([](AppSettings& s) { s.history.textRetentionDays = 90; });
    // Holding the queue keeps the screen loading while the retention is changed.
    holdQueue = true;
    HistoryScreen screen(model, [this] { return now(); }, std::make_unique<DateTexts>("Europe/Moscow"));
    ASSERT_TRUE(screen.loading());
    // The shorter retention is asked for before the full history has been read.
    screen.setTextRetention(30);
    holdQueue = false;
    // The held reads are released and run in the order they were queued.
    for (auto& task : heldTasks)
        task();
    heldTasks.clear();
    main.runPending();
    // The question counts all 100 old records from the store, and the setting stays unchanged
    // until it is confirmed.
    ASSERT_TRUE(screen.retentionQuestionShown());
    EXPECT_TRUE(screen.retentionQuestionMessage().contains("Будет удалено записей: 100."))
        << screen.retentionQuestionMessage().toStdString();
    EXPECT_EQ(settings.settings().history.textRetentionDays, 90);
}

TEST_F(HistoryScreenTest, AnEmptyHistory)
{
    // The store is emptied before the screen opens, so the first read finds no records.
    store.deleteAll();
    auto screen = open();
    EXPECT_TRUE(screen->empty());
    EXPECT_EQ(screen->emptyText(), "Здесь появятся твои диктовки");
    EXPECT_EQ(screen->statistics(), "0 диктовок · 0 слов · сэкономлено 0 мин");
}

TEST_F(HistoryScreenTest, RowStateChangesRefreshOnlyTheRowsConcerned)
{
    auto screen = open();
    QSignalSpy changed(&screen->list(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&screen->list(), &QAbstractItemModel::modelReset);
    const QString id = QString::fromStdString(today.id.string());

    // Hovering the record in row 1 sends one change for that row only.
    screen->setHovered(id, true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_TRUE(data(*screen, 1, HistoryListModel::hoveredRole).toBool());
    // Leaving a row after the pointer entered another keeps the other's hover.
    screen->setHovered(QString::fromStdString(older.id.string()), true);
    screen->setHovered(id, false);
    // The UI state holds the record the pointer entered last.
    EXPECT_EQ(ui.hoveredRecordID(), older.id);

    changed.clear();
    // Toggling expands the record in row 1.
    screen->toggle(id);
    EXPECT_TRUE(data(*screen, 1, HistoryListModel::expandedRole).toBool());
    // Toggling another record collapses the first, so one record stays expanded.
    screen->toggle(QString::fromStdString(yesterday.id.string()));
    EXPECT_FALSE(data(*screen, 1, HistoryListModel::expandedRole).toBool());
    EXPECT_TRUE(data(*screen, 3, HistoryListModel::expandedRole).toBool());
    EXPECT_EQ(reset.count(), 0);
    // Every change signal names row 1 or row 3, the two toggled records, and no reset happens.
    for (const auto& signal : changed)
        EXPECT_TRUE(signal[0].value<QModelIndex>().row() == 1 || signal[0].value<QModelIndex>().row() == 3);
}

TEST_F(HistoryScreenTest, VersionsEditorAndSuggestions)
{
    HistoryRecord revised = make(now(), "третий вариант");
    // Two older versions plus the current text make three versions, and the newest, index 2, is
    // shown by default.
    revised.versions = std::vector<HistoryVersion>{
        {now() - 20, "раз", "первый вариант", "Письмо", std::nullopt, "local.parakeet.v3"},
        {now() - 10, "два", "второй вариант", "Чистый текст", std::nullopt, "text"},
    };
    add(revised);
    auto screen = open();
    const QString id = QString::fromStdString(revised.id.string());
    ASSERT_EQ(data(*screen, 1, HistoryListModel::recordIDRole).toString(), id);
    EXPECT_EQ(data(*screen, 1, HistoryListModel::versionCountRole).toInt(), 3);
    EXPECT_EQ(data(*screen, 1, HistoryListModel::shownIndexRole).toInt(), 2);

    screen->showVersion(id, 1);
    EXPECT_EQ(data(*screen, 1, HistoryListModel::shownIndexRole).toInt(), 1);
    EXPECT_EQ(data(*screen, 1, HistoryListModel::shownTextRole).toString(), "второй вариант");
    // A version made from text shows its mode with the word for text in place of an engine name.
    EXPECT_EQ(data(*screen, 1, HistoryListModel::modeEngineRole).toString(), "Чистый текст · текст");
    screen->copyShown(id);
    screen->copyCurrent(id);
    // copyShown copies the shown version, and copyCurrent copies the record's final text.
    EXPECT_EQ(copied, (std::vector<std::string>{"второй вариант", "третий вариант"}));

    screen->toggle(id);
    // Starting to edit moves the shown index back to the current version.
    screen->startEditing(id);
    EXPECT_TRUE(data(*screen, 1, HistoryListModel::editingRole).toBool());
    EXPECT_EQ(data(*screen, 1, HistoryListModel::shownIndexRole).toInt(), 2); // the current version again
    screen->setDraft("третий вариант Кубернетес и Докер и ещё");
    // The test expects these three added words as suggestions, in draft order.
    EXPECT_EQ(data(*screen, 1, HistoryListModel::suggestionsRole).toStringList(),
        (QStringList{"Кубернетес", "Докер", "ещё"}));
    screen->saveEditing();
    // The store holds the new text only after the main queue runs.
    main.runPending();
    EXPECT_EQ(store.record(revised.id)->finalText, "третий вариант Кубернетес и Докер и ещё");
    EXPECT_EQ(data(*screen, 1, HistoryListModel::shownTextRole).toString(), "третий вариант Кубернетес и Докер и ещё");
}

TEST_F(HistoryScreenTest, FocusedRecordScrollsAndRerunMenuIsOffered)
{
    auto screen = open();
    QSignalSpy scroll(screen.get(), &HistoryScreen::scrollRequested);
    // Setting the focused id in the UI state asks the screen to scroll at once, to the old
    // record's row, 5.
    ui.focusedRecordID.set(older.id);
    ASSERT_EQ(scroll.count(), 1);
    EXPECT_EQ(scroll[0][0].toInt(), 5);
    EXPECT_EQ(screen->focusedRow(), 5);

    const QVariantMap menu = screen->rerunMenu(QString::fromStdString(older.id.string()));
    // The old record has no audio, so the engine menu is disabled, while its one usable engine is
    // still listed.
    EXPECT_FALSE(menu["enginesEnabled"].toBool());
    EXPECT_EQ(menu["engines"].toList().size(), 1);
    EXPECT_FALSE(menu["modes"].toList().isEmpty());

    // A re-run by mode id reaches the controller with that mode.
    const Mode letter = Mode::builtins()[2];
    screen->rerun(QString::fromStdString(older.id.string()), QString::fromStdString(letter.id.string()));
    main.runPending();
    // The re-run reaches FakeReprocessing once, with that mode's name.
    ASSERT_EQ(reprocessing.calls.size(), 1u);
    EXPECT_EQ(reprocessing.calls[0].modeName, letter.name);
}

TEST_F(HistoryScreenTest, RetentionPickersMarkTheStoredValue)
{
    settings.update([](AppSettings& s) {
        s.history.textRetentionDays = 45; // not one of the options
        s.history.audioRetentionDays = 1;
    });
    auto screen = open();
    for (const QVariant& option : screen->textRetentionOptions())
        EXPECT_FALSE(option.toMap()["checked"].toBool());
    const QVariantList audio = screen->audioRetentionOptions();
    // There are four audio options, and the second, one day, matches the stored value.
    ASSERT_EQ(audio.size(), 4);
    EXPECT_EQ(audio[1].toMap()["title"].toString(), "1 день");
    EXPECT_TRUE(audio[1].toMap()["checked"].toBool());

    QSignalSpy question(screen.get(), &HistoryScreen::retentionQuestionChanged);
    // Seven days would remove the ten-day-old record, so a question is raised before anything
    // changes.
    screen->setTextRetention(7);
    main.runPending();
    EXPECT_EQ(question.count(), 1);
    EXPECT_TRUE(screen->retentionQuestionShown());
    EXPECT_TRUE(screen->retentionQuestionMessage().contains("Будет удалено записей: 1."));
    // Confirming hides the question and saves the new retention.
    screen->confirmRetention();
    EXPECT_FALSE(screen->retentionQuestionShown());
    EXPECT_EQ(settings.settings().history.textRetentionDays, 7);

    screen->askClear();
    EXPECT_TRUE(screen->showClearConfirm());
    screen->dismissClear();
    EXPECT_FALSE(screen->showClearConfirm());
    EXPECT_EQ(store.count(), 2u) << "the confirmed retention removed the one older record at once";
    screen->askClear();
    // confirmClear removes every record, and after the queue runs the screen is empty and the
    // statistics are zero.
    screen->confirmClear();
    main.runPending();
    EXPECT_FALSE(screen->showClearConfirm());
    EXPECT_TRUE(screen->empty());
    EXPECT_EQ(screen->statistics(), "0 диктовок · 0 слов · сэкономлено 0 мин");
}

} // namespace
} // namespace orvane::history::test
