/*
 * Checks DictionaryPageModel through DictionaryFixture's store and UI state, with AnsweredDialogs
 * supplying the file chosen for import or export. The tests read back importExportMessage, the
 * stored dictionary and the fixture's write count. Import reports its end through importFinished,
 * possibly after the call returns, so the suite creates one QCoreApplication and import() waits on
 * that signal. The other tests cover the group list, the entry table's filtering and row keys, the
 * input hint, and the chip flow the table computes.
 */
#include "app/settings/dictionary/DictionaryPageModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <fstream>

#include "app/settings/dictionary/DictionaryFile.h"
#include "app/tests/settings/dictionary/AnsweredDialogs.h"
#include "app/tests/settings/dictionary/DictionaryFixture.h"
#include "core/tests/support/TempFolder.h"

namespace orvane::settings::test {
namespace {

class PageModelTest : public DictionaryFixture {
protected:
    // QSignalSpy::wait needs a Qt application object, and a process may have only one, so an
    // existing one is reused. The statics keep argc and argv alive as long as the app, which
    // QCoreApplication requires.
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance())
            return;
        static int argc = 1;
        static char name[] = "orvane_settings_dictionary_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }

    // Imports the file and waits for the result line.
    void import(const std::filesystem::path& file)
    {
        dialogs.importAnswer = file;
        // The spy exists before importFile runs, so a result emitted during the call is still
        // counted. Otherwise the wait runs the event loop for up to a minute.
        QSignalSpy finished(&model, &DictionaryPageModel::importFinished);
        model.importFile();
        // A small file may be read before the call returns.
        ASSERT_TRUE(finished.count() == 1 || finished.wait(60000));
        // Once the result is in, importing() must be back to false.
        EXPECT_FALSE(model.importing());
    }

    std::filesystem::path write(const std::string& name, const std::string& text)
    {
        const auto file = folder.path() / name;
        // Binary mode writes the bytes exactly, with no newline translation, which the
        // byte-order-mark and non-UTF-8 tests rely on. The temporary stream closes at the end of
        // the statement, so the file is complete before anything reads it.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    orvane::test::TempFolder folder;
    // The pointer is handed to the model while dialogs keeps a reference to the same object. The
    // declaration order matters: dialogs must bind before the pointer is moved out into model.
    std::unique_ptr<AnsweredDialogs> answers = std::make_unique<AnsweredDialogs>();
    AnsweredDialogs& dialogs = *answers;
    DictionaryPageModel model{store, ui, std::move(answers)};
};

TEST_F(PageModelTest, ImportAddsAndReportsTheNewEntries)
{
    // The existing "a" makes the imported "a" a repeat.
    addEntry({"a"});
    import(write("words.txt", "# comment\na\nb | c => d\n[Работа]\nорвейн => Orvane\n"));
    // Of the imported lines, the comment, the bracketed group header and the known "a" add
    // nothing, while "b | c => d" and the arrow line add one each. That gives 2 added and 1 + 2 =
    // 3 stored, all in a single write.
    EXPECT_EQ(model.importExportMessage(), "Добавлено строк: 2");
    EXPECT_EQ(dictionary().entries.size(), 3u);
    EXPECT_EQ(writes, 1);

    import(write("words.txt", "a\n"));
    // Re-importing only a known word reports zero.
    EXPECT_EQ(model.importExportMessage(), "Добавлено строк: 0");
}

TEST_F(PageModelTest, ImportSkipsAByteOrderMark)
{
    import(write("bom.txt", "\xEF\xBB\xBF# comment\nслово\n"));
    // The marked first line is still read as a comment, and the stored word carries none of the
    // mark's bytes.
    EXPECT_EQ(model.importExportMessage(), "Добавлено строк: 1");
    EXPECT_EQ(dictionary().entries.front().forms, std::vector<std::string>{"слово"});
}

TEST_F(PageModelTest, AnUnreadableImportSaysWhyAndChangesNothing)
{
    addEntry({"a"});
    const auto large = folder.path() / "large.txt";
    std::ofstream(large).close();
    // resize_file makes the file one byte over the limit without writing its contents.
    std::filesystem::resize_file(large, DictionaryFile::maxBytes + 1);
    const std::vector<std::pair<std::filesystem::path, std::string>> cases{
        {write("latin1.txt", "caf\xE9\n"), "Ошибка: файл не в кодировке UTF-8"},
        {folder.path(), "Ошибка: это не файл"},
        {folder.path() / "missing.txt", "Ошибка: файл не найден"},
        {large, "Ошибка: файл больше 16 МБ — это не похоже на словарь"},
    };
    for (const auto& [file, message] : cases) {
        // Each case starts with an old export line shown, to check that the import replaces it.
        ui.importExportMessage.set("Сохранено: old.txt");
        QStringList seen;
        // Every message the page shows during the import is recorded through changed.
        const auto watch = QObject::connect(
            &model, &DictionaryPageModel::changed, [&] { seen.push_back(model.importExportMessage()); });
        import(file);
        QObject::disconnect(watch);
        EXPECT_EQ(model.importExportMessage(), QString::fromStdString(message)) << file;
        // A failed read leaves the one existing entry and makes no write.
        EXPECT_EQ(dictionary().entries.size(), 1u);
        EXPECT_EQ(writes, 0);
        // The old result line went away while the file was read.
        EXPECT_TRUE(seen.contains(QString())) << file;
        EXPECT_FALSE(seen.contains("Сохранено: old.txt")) << file;
    }
}

TEST_F(PageModelTest, ACancelledDialogChangesNothing)
{
    ui.importExportMessage.set("Добавлено строк: 3");
    // With no answers set, both dialogs come back without a file, so neither call touches the
    // message.
    model.importFile();
    model.exportFile();
    EXPECT_FALSE(model.importing());
    EXPECT_EQ(model.importExportMessage(), "Добавлено строк: 3");
    // The export dialog is still offered a default file name.
    EXPECT_EQ(dialogs.proposed, "orvane-dictionary.txt");
}

TEST_F(PageModelTest, ExportReportsTheFileNameOrTheError)
{
    addEntry({"a"}, "b");
    dialogs.exportAnswer = folder.path() / "mine.txt";
    model.exportFile();
    EXPECT_EQ(model.importExportMessage(), "Сохранено: mine.txt");
    // Writing into a folder that does not exist must fail.
    dialogs.exportAnswer = folder.path() / "missing" / "mine.txt";
    model.exportFile();
    EXPECT_TRUE(model.importExportMessage().startsWith("Ошибка: ")) << model.importExportMessage().toStdString();
    // 8 is the length of the "Ошибка: " prefix, so some reason must follow it.
    EXPECT_GT(model.importExportMessage().size(), 8);
}

TEST_F(PageModelTest, GroupListShowsCountsAndTheSelection)
{
    const auto work = addGroup("Работа");
    // A group with an empty name is listed under a placeholder title.
    addGroup("");
    addEntry({"a"}, {}, work);
    // This entry names a group that does not exist, so it counts as ungrouped: "all" counts both
    // entries, "ungrouped" only this one.
    addEntry({"b"}, {}, Uuid::random());
    model.selectGroup(QString::fromStdString(work.string()));
    using Item = DictionaryGroupListModel::Item;
    // items() is called directly with the current filter, so the selection made above shows in the
    // result.
    const auto items = DictionaryGroupListModel::items(dictionary(), ui.dictionaryFilter());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], (Item{"all", "", "Все слова", "tray.full", 2, false, false}));
    EXPECT_EQ(items[1], (Item{"ungrouped", "", "Без группы", "tray", 1, false, false}));
    EXPECT_EQ(items[2].title, "Работа");
    EXPECT_TRUE(items[2].selected);
    EXPECT_TRUE(items[2].firstGroup);
    EXPECT_EQ(items[3].title, "Без названия");
    EXPECT_EQ(items[3].count, 0);
    EXPECT_EQ(model.groupList().rowCount(), 4);
    EXPECT_EQ(model.filterKind(), "group");
    EXPECT_EQ(model.groupName(), "Работа");
}

TEST_F(PageModelTest, WithoutGroupsTheListHoldsTwoItems)
{
    EXPECT_EQ(model.groupList().rowCount(), 2);
    EXPECT_FALSE(model.hasGroups());
    EXPECT_EQ(model.headerTitle(), "Все слова");
    model.selectUngrouped();
    EXPECT_EQ(model.headerTitle(), "Без группы");
}

TEST_F(PageModelTest, TableFollowsTheFilterAndKeysRepeatedIds)
{
    const auto work = addGroup("Работа");
    const auto id = addEntry({"a"});
    // Copies the first entry, id included, so two rows share one id.
    store.update([&](AppSettings& s) { s.text.dictionary.entries.push_back(s.text.dictionary.entries.front()); });
    addEntry({"b"}, {}, work);
    auto& table = model.entryList();
    ASSERT_EQ(table.rowCount(), 3);
    const auto key
        = [&](int row) { return table.data(table.index(row), DictionaryEntryListModel::KeyRole).toString(); };
    // Keys append the id's occurrence number, "#0" then "#1", so rows with a repeated id stay
    // distinct.
    EXPECT_EQ(key(0), QString::fromStdString(id.string()) + "#0");
    EXPECT_EQ(key(1), QString::fromStdString(id.string()) + "#1");
    model.selectGroup(QString::fromStdString(work.string()));
    // Selecting the group leaves only its one entry.
    EXPECT_EQ(table.rowCount(), 1);
}

TEST_F(PageModelTest, RefusedInputShowsAHintUntilTheNextAcceptedOne)
{
    const auto id = QString::fromStdString(addEntry({"a"}).string());
    // A bar cannot be stored in a form, so this draft is refused and raises the hint.
    model.entryList().setDraft(id, "x|y,");
    EXPECT_FALSE(model.inputHint().isEmpty());
    // Accepted text clears the hint.
    model.entryList().setDraft(id, "y,");
    EXPECT_TRUE(model.inputHint().isEmpty());
    model.setNewFrom("a");
    model.setNewTo("Замена");
    // "a" already exists, so nothing is added and the typed replacement stays in its field.
    model.add();
    EXPECT_EQ(model.inputHint(), "Уже есть в словаре — ничего не добавлено");
    EXPECT_EQ(model.newTo(), "Замена");
}

TEST_F(PageModelTest, RowChipsFlowFourApartKeepingTheLastWithItsNeighbour)
{
    const QVariantList sizes{QVariantMap{{"width", 50}, {"height", 22}}, QVariantMap{{"width", 50}, {"height", 22}},
        QVariantMap{{"width", 50}, {"height", 18}}};
    // With spacing 4 in a width of 120, the first two 50-wide chips would fit together (104), but
    // the last chip is kept with its neighbour, giving lines {0} and {1, 2}. The second line
    // starts at 22 + 4 = 26. Chip 2 sits at x = 50 + 4 = 54 and, centred in the 22-high line, (22
    // - 18) / 2 = 2 lower, at y = 28. The total is 104 wide and 22 + 4 + 22 = 48 high.
    const auto flow = model.entryList().flow(sizes, 120);
    const auto points = flow.value("points").toList();
    ASSERT_EQ(points.size(), 3);
    const auto at = [&](int i) {
        const auto p = points[i].toMap();
        return std::pair{p.value("x").toDouble(), p.value("y").toDouble()};
    };
    EXPECT_EQ(at(0), (std::pair{0.0, 0.0}));
    EXPECT_EQ(at(1), (std::pair{0.0, 26.0}));
    EXPECT_EQ(at(2), (std::pair{54.0, 28.0}));
    EXPECT_EQ(flow.value("width").toDouble(), 104);
    EXPECT_EQ(flow.value("height").toDouble(), 48);
}

} // namespace
} // namespace orvane::settings::test
