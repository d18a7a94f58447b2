/*
 * Drives the kit's gallery QML page through a QuickTestWindow with a GalleryModel set as its
 * viewModel. The tests check that the controls report to the model and show what it holds, along
 * with the rules for dividers and card width, the light and dark palettes, Qt's Russian locale and
 * the icon table. Each test builds its own window, and the model, as a fixture member, outlives
 * it.
 */
#include <QCoreApplication>
#include <QDate>
#include <QIcon>
#include <QLocale>
#include <QQmlProperty>
#include <gtest/gtest.h>

#include "kit/quickhost/QuickSetup.h"
#include "kit/settingsui/IconTable.h"
#include "kit/tests/settingsui/GalleryModel.h"
#include "kit/tests/support/QuickTestWindow.h"

namespace orvane::test {
namespace {

const QUrl gallery(QStringLiteral("qrc:/qt/qml/TarvikSettingsUIGallery/Gallery.qml"));

class KitGallery : public ::testing::Test {
protected:
    GalleryModel model;
    // The model goes in as a plain QObject pointer under viewModel, which is the name the gallery
    // reads its owner from.
    QVariantMap properties{{"viewModel", QVariant::fromValue(static_cast<QObject*>(&model))}};
};

TEST_F(KitGallery, ToggleRowAsksTheOwnerAndShowsItsAnswer)
{
    QuickTestWindow window(gallery, properties);
    ASSERT_TRUE(window.loaded());
    QQuickItem* toggle = window.item("gallery.toggle.switch");
    ASSERT_NE(toggle, nullptr);

    // The model accepts, so both the model and the switch are on.
    window.click("gallery.toggle.switch");
    EXPECT_TRUE(model.flag());
    EXPECT_TRUE(toggle->property("checked").toBool());

    // An owner that keeps its value: the switch goes back to what the owner holds.
    model.refuseFlag = true;
    // The second request reaches the model, but it keeps true. The switch still shows true only
    // because the refused setter signals and the switch reads the owner's value again.
    window.click("gallery.toggle.switch");
    EXPECT_EQ(model.flagRequests, 2);
    EXPECT_TRUE(model.flag());
    EXPECT_TRUE(toggle->property("checked").toBool());
}

TEST_F(KitGallery, ButtonsChipAndPickerReportToTheOwner)
{
    QuickTestWindow window(gallery, properties, QSize(760, 1100));
    ASSERT_TRUE(window.loaded());

    window.click("gallery.plain");
    window.click("gallery.prominent");
    window.click("gallery.destructive");
    // The disabled button is missing from the expected list, so a click on it must not reach
    // press.
    window.click("gallery.disabled");
    EXPECT_EQ(model.pressed, (QStringList{"plain", "prominent", "destructive"}));

    window.click("gallery.chip");
    EXPECT_TRUE(model.chipOn());
    EXPECT_TRUE(window.item("gallery.chip")->property("isOn").toBool());

    // Opening the picker shows its menu; item 1 is the second choice, "en", and the picker then
    // shows its title, which choiceTitle provides.
    window.click("gallery.picker");
    ASSERT_TRUE(window.shows("gallery.picker.1"));
    window.click("gallery.picker.1");
    EXPECT_EQ(model.choice(), "en");
    EXPECT_EQ(window.item("gallery.picker")->property("text").toString(), "Английский");

    // Tile 2 is the third choice, "auto".
    window.click("gallery.tiles.2");
    EXPECT_EQ(model.choice(), "auto");
}

TEST_F(KitGallery, FieldAndEditorReportEveryEdit)
{
    QuickTestWindow window(gallery, properties, QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    window.type("gallery.field", "host");
    EXPECT_EQ(model.text(), "host");

    QQuickItem* editor = window.item("gallery.editor");
    ASSERT_NE(editor, nullptr);
    // The editor's height with one line, kept to compare against once it has grown.
    const qreal oneLine = editor->height();
    window.click("gallery.editor.area");
    // The expected "host\n" shows that the editor holds the field's text, and End puts the line
    // feed after it.
    window.key(Qt::Key_End);
    window.key(Qt::Key_Return);
    window.settle();
    EXPECT_EQ(model.text(), "host\n");
    // A line feed at the end makes the editor a line taller at once.
    EXPECT_GT(editor->height(), oneLine);
    // Past its limit the editor stops growing and scrolls.
    for (int line = 0; line < 12; ++line)
        window.key(Qt::Key_Return);
    EXPECT_LE(editor->height(), 90 + 14 + 0.5);
}

TEST_F(KitGallery, DividersStandBetweenRowsOnly)
{
    QuickTestWindow window(gallery, properties, QSize(760, 1100));
    ASSERT_TRUE(window.loaded());
    // The dividers drawn in a card: the thin lines among its rows' container's children.
    auto dividers = [&](const QString& card) {
        // QML-defined types report class names with a generated suffix, hence the prefix match; if
        // several match, the last one is kept.
        QQuickItem* rows = nullptr;
        for (QQuickItem* child : window.item(card)->findChildren<QQuickItem*>())
            if (QString(child->metaObject()->className()).startsWith("DividedRows"))
                rows = child;
        EXPECT_NE(rows, nullptr);
        if (!rows)
            return -1;
        int count = 0;
        for (QQuickItem* child : rows->childItems())
            count += child->isVisible() && child->height() == 1 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(dividers("gallery.singleCard"), 0);
    // Four rows.
    EXPECT_EQ(dividers("gallery.rowsCard"), 3);
    // A table header and three rows made by a loop: each row counts.
    EXPECT_EQ(dividers("gallery.loopCard"), 3);
}

TEST_F(KitGallery, CardsAreAtMost704WideAndCentred)
{
    QuickTestWindow window(gallery, properties, QSize(1000, 700));
    ASSERT_TRUE(window.loaded());
    QQuickItem* card = window.item("gallery.rowsCard");
    ASSERT_NE(card, nullptr);
    EXPECT_DOUBLE_EQ(card->width(), 704);
    const QPointF left = card->mapToScene(QPointF(0, 0));
    // With the window 1000 wide, a centred card of 704 starts at (1000 - 704) / 2 = 148.
    EXPECT_NEAR(left.x(), (window.root()->width() - 704) / 2, 1.0);

    // Narrower than a card's full width, the card must shrink below the window's width.
    window.resize(QSize(600, 700));
    EXPECT_LT(card->width(), 600 - 56 + 0.5);
}

TEST_F(KitGallery, LightAndDarkScreenshots)
{
    {
        QuickTestWindow window(gallery, properties, QSize(760, 1150));
        ASSERT_TRUE(window.loaded());
        window.screenshot("kit-gallery-light");
    }
    // The dark palette is process-wide state, so it is switched back later to keep other tests in
    // the light one. Each window lives in its own block so that it is gone before the palette
    // changes.
    kit::QuickSetup::useDarkPalette(true);
    {
        QuickTestWindow window(gallery, properties, QSize(760, 1150));
        ASSERT_TRUE(window.loaded());
        window.screenshot("kit-gallery-dark");
        // What the style draws itself (a menu, its items) follows the dark palette too.
        window.click("gallery.picker");
        ASSERT_TRUE(window.shows("gallery.picker.1"));
        // The menu item's palette is read as a QObject so that its base and text colours can be
        // compared with the dark palette.
        auto* palette = window.item("gallery.picker.1")->property("palette").value<QObject*>();
        ASSERT_NE(palette, nullptr);
        const QPalette dark = kit::QuickSetup::darkPalette();
        EXPECT_EQ(palette->property("base").value<QColor>(), dark.color(QPalette::Base));
        EXPECT_EQ(palette->property("text").value<QColor>(), dark.color(QPalette::Text));
        window.screenshot("kit-gallery-dark-menu");
    }
    kit::QuickSetup::useDarkPalette(false);
    {
        QuickTestWindow window(gallery, properties, QSize(760, 1150));
        ASSERT_TRUE(window.loaded());
        window.click("gallery.picker");
        ASSERT_TRUE(window.shows("gallery.picker.1"));
        auto* palette = window.item("gallery.picker.1")->property("palette").value<QObject*>();
        ASSERT_NE(palette, nullptr);
        // A window made after switching back must not keep the dark base colour.
        EXPECT_NE(palette->property("base").value<QColor>(), kit::QuickSetup::darkPalette().color(QPalette::Base))
            << "back in the light palette";
    }
}

// Qt's own texts and formats (dialog buttons, the text fields' menu, month
// names) are Russian once the windows are set up, whatever the system says.
TEST(QuickSetup, QtSpeaksRussianWhateverTheSystemLanguage)
{
    // The locale and translators are checked only after the quick test setup has run.
    prepareQuickTests();
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_EQ(QLocale().standaloneMonthName(3).toStdString(), "март");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Отмена");
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Copy").toStdString(), "&Копировать");
}

TEST(IconTable, EverySymbolIsDrawnByTheThemeOrABundledPicture)
{
    prepareQuickTests();
    // An entry with a bundled picture must load at 16 pixels; otherwise the current icon theme
    // must know its theme name.
    for (const auto& [symbol, icon] : kit::IconTable::all()) {
        SCOPED_TRACE(std::string(symbol));
        if (!icon.bundled.empty())
            EXPECT_FALSE(QIcon(QString::fromUtf8(icon.bundled.data(), icon.bundled.size())).pixmap(16).isNull());
        else
            EXPECT_TRUE(QIcon::hasThemeIcon(QString::fromUtf8(icon.themeName.data(), icon.themeName.size())));
    }
    // Looking up a symbol that is not in the table gives no icon.
    EXPECT_FALSE(kit::IconTable::icon("no.such.symbol").has_value());
}

} // namespace
} // namespace orvane::test
