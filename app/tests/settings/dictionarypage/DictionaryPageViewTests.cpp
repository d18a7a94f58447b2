/*
 * Loads the QML dictionary page in a QuickTestWindow bound to a DictionaryPageModel over the
 * fixture's store and ui. Each test drives the page by object name with clicks, typing, keys and
 * screen reader presses, and calls settle() before checking the dictionary, the ui state and what
 * the window shows. Rows are named by their place in the table and chips by their place in the
 * row. fill() builds a page with two groups and four entries, and several states are saved as
 * screenshots.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QSignalSpy>
#include <fstream>

#include "app/settings/dictionary/DictionaryHints.h"
#include "app/settings/dictionary/DictionaryPageModel.h"
#include "core/common/DefaultsStore.h"
#include "core/common/Scheduler.h"
#include "core/tests/support/TempFolder.h"
#include "app/tests/settings/dictionary/AnsweredDialogs.h"
#include "app/tests/settings/dictionary/DictionaryFixture.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::settings::test {
namespace {

using orvane::test::QuickTestWindow;

class DictionaryPageView : public test::DictionaryFixture {
protected:
    // Quick test setup runs before any window is made.
    DictionaryPageView() { orvane::test::prepareQuickTests(); }

    // The page with a few words in two groups, one form repeated.
    void fill()
    {
        work = addGroup("Работа");
        addGroup("Имена");
        addEntry({"Supabase", "супабейс"});
        addEntry({"орвейн", "орвэйн"}, "Orvane");
        addEntry({"Kubernetes", "кубер", "кубернетис", "k8s", "кубик"}, {}, work);
        // "кубер" also appears in the entry above, so one form is repeated across rows.
        addEntry({"кубер"}, "Kubernetes", work);
    }

    std::unique_ptr<QuickTestWindow> open(QSize size = QSize(760, 1100))
    {
        auto window = std::make_unique<QuickTestWindow>(QUrl("qrc:/qt/qml/OrvaneDictionaryPage/DictionaryPage.qml"),
            QVariantMap{{"viewModel", QVariant::fromValue(static_cast<QObject*>(&model))}}, size);
        EXPECT_TRUE(window->loaded());
        return window;
    }

    std::unique_ptr<AnsweredDialogs> answers = std::make_unique<AnsweredDialogs>();
    AnsweredDialogs& dialogs = *answers;
    DictionaryPageModel model{store, ui, std::move(answers)};
    Uuid work;
};

TEST_F(DictionaryPageView, ShowsGroupsRowsAndHelp)
{
    fill();
    auto window = open();
    ASSERT_TRUE(window->loaded());
    // All four entries are counted, the two without a group count as ungrouped, and group.0 is the
    // first group added.
    EXPECT_EQ(window->item("dictionary.all")->property("count").toInt(), 4);
    EXPECT_EQ(window->item("dictionary.ungrouped")->property("count").toInt(), 2);
    EXPECT_EQ(window->item("dictionary.group.0")->property("title").toString(), "Работа");
    EXPECT_TRUE(window->shows("dictionary.row.3.chip.0"));
    // Four entries raise no warning about hints.
    EXPECT_FALSE(window->shows("dictionary.hintWarning"));
    EXPECT_EQ(window->item("dictionary.row.1.replacement")->property("text").toString(), "Orvane");
    window->screenshot("dictionary-page");
}

TEST_F(DictionaryPageView, AddsAnEntryFromTheNewRow)
{
    auto window = open();
    ASSERT_TRUE(window->loaded());
    // Add stays disabled while the new row's fields are empty.
    EXPECT_FALSE(window->item("dictionary.add")->isEnabled());
    window->type("dictionary.newForms", "orvein, orvain");
    window->type("dictionary.newReplacement", "Orvane");
    EXPECT_TRUE(window->item("dictionary.add")->isEnabled());
    window->click("dictionary.add");
    window->settle();
    ASSERT_EQ(dictionary().entries.size(), 1u);
    // The comma splits the typed text into two forms, and the form field empties after adding.
    EXPECT_EQ(dictionary().entries[0].forms, (std::vector<std::string>{"orvein", "orvain"}));
    EXPECT_EQ(dictionary().entries[0].replacement, "Orvane");
    EXPECT_EQ(window->item("dictionary.newForms")->property("text").toString(), "");
    EXPECT_TRUE(window->shows("dictionary.row.0.chip.1"));

    // This matches an existing form ignoring case, so Return adds nothing and the input hint
    // appears.
    window->type("dictionary.newForms", "ORVEIN");
    window->key(Qt::Key_Return);
    window->settle();
    EXPECT_EQ(dictionary().entries.size(), 1u);
    EXPECT_TRUE(window->shows("dictionary.inputHint"));
    window->screenshot("dictionary-page-duplicate");
}

TEST_F(DictionaryPageView, RowFieldAddsFormsAndTheRowCanBeDeleted)
{
    const auto id = addEntry({"Supabase"});
    auto window = open();
    ASSERT_TRUE(window->loaded());
    // The row's add-form field stays hidden until the row is hovered; the hover is set through the
    // model.
    EXPECT_FALSE(window->shows("dictionary.row.0.newForm"));
    model.entryList().setHovered(QString::fromStdString(id.string()), true);
    window->settle();
    ASSERT_TRUE(window->shows("dictionary.row.0.newForm"));
    window->type("dictionary.row.0.newForm", "supabeis, supabase2");
    window->settle();
    // Only the text before the comma is added, and " supabase2" stays in the field with its
    // leading space.
    EXPECT_EQ(dictionary().entries[0].forms, (std::vector<std::string>{"Supabase", "supabeis"}));
    EXPECT_EQ(window->item("dictionary.row.0.newForm")->property("text").toString(), " supabase2");
    window->screenshot("dictionary-page-row-draft");
    window->click("dictionary.row.0.chip.0.remove");
    window->settle();
    EXPECT_EQ(dictionary().entries[0].forms, (std::vector<std::string>{"supabeis"}));
    window->click("dictionary.row.0.delete");
    window->settle();
    EXPECT_TRUE(dictionary().entries.empty());
    // Deleting the row also drops its draft.
    EXPECT_TRUE(ui.newFormDrafts().empty());
}

TEST_F(DictionaryPageView, SelectingAGroupShowsItsNameAndItsRows)
{
    fill();
    auto window = open();
    ASSERT_TRUE(window->loaded());
    window->click("dictionary.group.0");
    window->settle();
    EXPECT_EQ(window->item("dictionary.groupName")->property("text").toString(), "Работа");
    // The group holds two entries, so only rows 0 and 1 are shown.
    EXPECT_TRUE(window->shows("dictionary.row.1"));
    EXPECT_FALSE(window->shows("dictionary.row.2"));
    window->screenshot("dictionary-page-group");

    window->click("dictionary.addGroup");
    window->settle();
    // The new group becomes the selection and shows its default name.
    EXPECT_EQ(window->item("dictionary.groupName")->property("text").toString(), "Новая группа");
    EXPECT_EQ(dictionary().groups.size(), 3u);
}

TEST_F(DictionaryPageView, ImportShowsItsResultAndTheLearningSwitchWrites)
{
    orvane::test::TempFolder folder;
    const auto file = folder.path() / "words.txt";
    // The arrow line and "Kafka" under the group header give two entries.
    std::ofstream(file) << "орвейн => Orvane\n[Работа]\nKafka\n";
    dialogs.importAnswer = file;
    auto window = open();
    ASSERT_TRUE(window->loaded());
    QSignalSpy finished(&model, &DictionaryPageModel::importFinished);
    window->click("dictionary.import");
    ASSERT_TRUE(finished.count() == 1 || finished.wait(60000));
    window->settle();
    ASSERT_TRUE(window->shows("dictionary.importExportMessage"));
    EXPECT_EQ(window->item("dictionary.importExportMessage")->property("text").toString(), "Добавлено строк: 2");
    EXPECT_EQ(dictionary().entries.size(), 2u);

    window->click("dictionary.learnFromCorrections.switch");
    // The switch writes to the store on the click itself, with no settle in between.
    EXPECT_FALSE(store.settings().text.learnFromCorrections);
    window->screenshot("dictionary-page-imported");
}

TEST_F(DictionaryPageView, TooManyHintsTurnTheCountOrangeWithAWarning)
{
    // 51 entries with no replacement turn on the warning. The count text is compared with what
    // DictionaryHints produces rather than a fixed string.
    for (int i = 0; i < 51; ++i)
        addEntry({"слово" + std::to_string(i)});
    auto window = open(QSize(760, 700));
    ASSERT_TRUE(window->loaded());
    EXPECT_TRUE(window->shows("dictionary.hintWarning"));
    EXPECT_EQ(window->item("dictionary.hintCount")->property("text").toString(),
        QString::fromStdString(DictionaryHints::of(dictionary()).countLine()));
}

// A screen reader's Press reaches the page's own buttons.
TEST_F(DictionaryPageView, ButtonsAnswerAScreenReadersPress)
{
    const auto id = addEntry({"a"});
    auto window = open();
    ASSERT_TRUE(window->loaded());
    EXPECT_TRUE(window->press("dictionary.addGroup"));
    EXPECT_EQ(dictionary().groups.size(), 1u);
    EXPECT_TRUE(window->press("dictionary.all"));
    // Pressing "all" sets the filter back to all words.
    EXPECT_EQ(ui.dictionaryFilter(), ui::DictionaryFilter::all());
    EXPECT_TRUE(window->press("dictionary.row.0.delete"));
    EXPECT_FALSE(exists(id));
}

// Every item of the page's menus does on a screen reader's Press what a click
// does: the row's menu and its submenu of groups, a group's menu in the list
// and the menu of the chosen group in the table's head.
TEST_F(DictionaryPageView, AScreenReaderChoosesInTheMenusAsAClickWould)
{
    work = addGroup("Работа");
    addGroup("Имена");
    const auto supabase = addEntry({"Supabase"});
    const auto orvane = addEntry({"орвейн"}, "Orvane");
    const auto kafka = addEntry({"Kafka"});
    // Gives an entry's group, or nullopt once the entry is gone.
    const auto groupOf = [&](const Uuid& id) -> std::optional<Uuid> {
        for (const auto& entry : dictionary().entries)
            if (entry.id == id)
                return entry.groupID;
        return std::nullopt;
    };
    auto window = open();
    ASSERT_TRUE(window->loaded());

    // The row's menu, opened by a right click.
    window->click("dictionary.row.0", Qt::RightButton);
    ASSERT_TRUE(window->shows("dictionary.row.0.menu.groups")) << "no menu on the row";
    // The groups item opens a submenu listing the groups in order, so group.0 is "Работа".
    ASSERT_TRUE(window->press("dictionary.row.0.menu.groups"));
    ASSERT_TRUE(window->shows("dictionary.row.0.menu.group.0")) << "Переместить в группу opened no submenu";
    EXPECT_EQ(window->item("dictionary.row.0.menu.group.0")->property("text").toString(), "Работа");
    window->screenshot("dictionary-row-menu-pressed-groups");
    // Choosing a group moves the entry and must close the menu.
    EXPECT_TRUE(window->press("dictionary.row.0.menu.group.0"));
    EXPECT_EQ(groupOf(supabase), work);
    EXPECT_FALSE(window->shows("dictionary.row.0.menu.group.0")) << "the menu stayed open";
    window->click("dictionary.row.0", Qt::RightButton);
    ASSERT_TRUE(window->press("dictionary.row.0.menu.groups"));
    // "ungrouped" takes the entry out of its group again.
    EXPECT_TRUE(window->press("dictionary.row.0.menu.ungrouped"));
    EXPECT_EQ(groupOf(supabase), std::nullopt);
    EXPECT_FALSE(window->shows("dictionary.row.0.menu.ungrouped")) << "the menu stayed open";
    window->click("dictionary.row.1", Qt::RightButton);
    // Row 1 is "орвейн"; deleting it leaves Supabase and Kafka.
    EXPECT_TRUE(window->press("dictionary.row.1.menu.delete"));
    EXPECT_FALSE(exists(orvane));

    // The chosen group's menu in the table's head.
    ASSERT_TRUE(window->press("dictionary.group.1"));
    ASSERT_TRUE(window->press("dictionary.groupMenu"));
    ASSERT_TRUE(window->shows("dictionary.groupMenu.remove")) << "Действия с группой opened no menu";
    EXPECT_TRUE(window->press("dictionary.groupMenu.remove"));
    // Only "Работа" remains.
    ASSERT_EQ(dictionary().groups.size(), 1u);
    EXPECT_EQ(dictionary().groups[0].name, "Работа");

    // A group's menu in the list, opened by a right click.
    window->click("dictionary.group.0", Qt::RightButton);
    ASSERT_TRUE(window->shows("dictionary.group.0.remove")) << "no menu on the group";
    EXPECT_TRUE(window->press("dictionary.group.0.remove"));
    // No groups are left now.
    EXPECT_TRUE(dictionary().groups.empty());

    // Without groups the row's menu only deletes.
    ASSERT_TRUE(window->press("dictionary.all"));
    window->click("dictionary.row.0", Qt::RightButton);
    ASSERT_TRUE(window->shows("dictionary.row.0.menuWithoutGroups.delete")) << "no menu on the row";
    EXPECT_TRUE(window->press("dictionary.row.0.menuWithoutGroups.delete"));
    EXPECT_FALSE(exists(supabase));
    // Only the chosen row is deleted.
    EXPECT_TRUE(exists(kafka));
}

} // namespace
} // namespace orvane::settings::test
