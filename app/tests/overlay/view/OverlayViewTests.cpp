/*
 * Drives OverlayView, the Qt widget over OverlayModel, by writing to the model and sending
 * synthetic mouse and context-menu events straight to the widget. The tests change phase, texts
 * and flags, then check sizes, control rectangles, help texts, hover state and which model
 * callbacks a click runs. Geometry checks call fitView first so the widget has the size its layout
 * asks for; sizes compared without it come from idealSize. Two tests save pictures through
 * saveArtefact for a look by eye, and PillColors is checked alongside.
 */
#include "OverlayScenes.h"
#include "ViewTestSupport.h"

#include "app/overlay/OverlayView.h"
#include "app/overlay/PillColors.h"
#include "core/common/Clock.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <functional>
#include <map>

namespace orvane::overlay {
namespace {

using Control = OverlayView::Control;
using Phase = OverlayModel::Phase;

struct ViewFixture : ::testing::Test {
    ManualClock clock;
    // The model reads the fixture's ManualClock, so time stands still unless a test moves it.
    OverlayModel model{[this] { return clock.now(); }};
    std::unique_ptr<OverlayView> view;

    ViewFixture()
    {
        // This runs before the view is made, since a Qt widget cannot be built without an
        // application object.
        testing::application();
        view = std::make_unique<OverlayView>(model);
    }
    // The ideal size has a margin of 16 on every side of the pill, so 32 comes off each dimension;
    // the pinned test shows the same 16.
    QSizeF pill() const { return view->idealSize() - QSizeF(32, 32); }
    void moveTo(QPointF p)
    {
        // A move with no button held, as a hovering pointer sends.
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &move);
    }
    void click(QPointF p)
    {
        QPointF g = view->mapToGlobal(p);
        // Press and release at the same point, which the view takes as a click on the control
        // there.
        QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &press);
        QApplication::sendEvent(view.get(), &release);
    }
    // Control rectangles match where events land only after the widget has its hinted size.
    void fitView() { view->resize(view->sizeHint()); }
};

TEST_F(ViewFixture, PillAndCardSizesByPhase)
{
    // Both styles must give the same sizes.
    for (auto style : {PillStyleID::plain, PillStyleID::pencil}) {
        model.setStyle(style);
        model.resetForRecording();
        EXPECT_EQ(pill(), QSizeF(380, 40)) << "recording pill";
        EXPECT_FALSE(view->isCard());

        // A message shown below the row turns the recording pill into a card of the same width.
        model.setMessage("Одна строка");
        model.setTextAbove(false);
        EXPECT_TRUE(view->isCard());
        EXPECT_EQ(pill().width(), 380);
        EXPECT_GT(pill().height(), 40 + 9 + 12); // row, spacing, the line, 12 below

        // These phases stay a 40-high pill although the message is still set.
        model.setPhase(Phase::transcribing);
        EXPECT_EQ(pill().height(), 40);
        model.setPhase(Phase::processing);
        EXPECT_EQ(pill().height(), 40);
        model.setPhase(Phase::done);
        EXPECT_EQ(pill().height(), 40);

        // notice and error cards are wider, 392.
        model.setPhase(Phase::notice);
        EXPECT_TRUE(view->isCard());
        EXPECT_EQ(pill().width(), 392);
        model.setPhase(Phase::error);
        EXPECT_EQ(pill().width(), 392);
        model.setMessage("");
    }
}

TEST_F(ViewFixture, PaddingAroundTheRecordingRow)
{
    model.resetForRecording();
    fitView();
    QRectF pillRect = view->pillRect();
    QRectF cancel = *view->controlRect(Control::cancel);
    // 7 above and below the round buttons, 8 right of the confirm button.
    EXPECT_EQ(cancel.top() - pillRect.top(), 7);
    EXPECT_EQ(pillRect.bottom() - cancel.bottom(), 7);
    EXPECT_EQ(pillRect.right() - view->controlRect(Control::confirm)->right(), 8);

    // With the text above: lines first, 12 on top, 7 at the bottom.
    model.setTextAbove(true);
    model.setLiveFinal("живой текст");
    fitView();
    pillRect = view->pillRect();
    cancel = *view->controlRect(Control::cancel);
    EXPECT_EQ(pillRect.bottom() - cancel.bottom(), 7);
    EXPECT_GT(cancel.top() - pillRect.top(), 12 + 9);

    // Below: the row first, 7 on top, 12 at the bottom.
    model.setTextAbove(false);
    fitView();
    pillRect = view->pillRect();
    cancel = *view->controlRect(Control::cancel);
    EXPECT_EQ(cancel.top() - pillRect.top(), 7);
}

TEST_F(ViewFixture, PinnedToTheBottomWhileTheTextStandsAbove)
{
    model.resetForRecording();
    model.setTextAbove(true);
    // The view is taller than the pill; with text above, the pill's bottom sits 16 above the
    // view's bottom, 300 − 16 = 284, and with text below its top sits 16 down.
    view->resize(500, 300);
    EXPECT_EQ(view->pillRect().bottom(), 300 - 16);
    model.setTextAbove(false);
    EXPECT_EQ(view->pillRect().top(), 16);
}

TEST_F(ViewFixture, RoundButtonsHelpTextsFollowThePause)
{
    model.resetForRecording();
    EXPECT_EQ(view->help(Control::cancel), QString::fromUtf8("Отменить (Esc)"));
    EXPECT_EQ(view->help(Control::pause), QString::fromUtf8("Пауза"));
    EXPECT_EQ(view->help(Control::confirm), QString::fromUtf8("Готово — распознать и вставить"));
    // The pause help text follows isPaused.
    model.pause();
    EXPECT_EQ(view->help(Control::pause), QString::fromUtf8("Продолжить запись"));
    // In notice the recording row's controls have no rectangle, and the card offers dismiss
    // instead.
    model.setPhase(Phase::notice);
    EXPECT_EQ(view->help(Control::dismiss), QString::fromUtf8("Закрыть"));
    EXPECT_FALSE(view->controlRect(Control::cancel));
}

TEST_F(ViewFixture, HoverMovesStraightFromButtonToButton)
{
    model.resetForRecording();
    fitView();
    moveTo(view->controlRect(Control::cancel)->center());
    EXPECT_EQ(model.hoveredButton(), PillButton::cancel);
    moveTo(view->controlRect(Control::pause)->center());
    EXPECT_EQ(model.hoveredButton(), PillButton::pause);
    // A corner of the button's square lies outside its round face.
    moveTo(view->controlRect(Control::pause)->topLeft() + QPointF(1, 1));
    EXPECT_FALSE(model.hoveredButton());
    moveTo(view->controlRect(Control::confirm)->center());
    EXPECT_EQ(model.hoveredButton(), PillButton::confirm);
    // Another hover source set the model meanwhile: leaving confirm keeps it.
    model.setHoveredButton(PillButton::cancel);
    moveTo({1, 1});
    EXPECT_EQ(model.hoveredButton(), PillButton::cancel);
}

TEST_F(ViewFixture, ClicksRunTheCallbackSetAtTheMomentOfTheClick)
{
    model.resetForRecording();
    fitView();
    QPointF confirm = view->controlRect(Control::confirm)->center();
    click(confirm); // no callback yet: nothing happens
    int confirmed = 0;
    // The callback is read from the model when the click lands, so one set after the view was
    // built still runs.
    model.setOnConfirm([&] { ++confirmed; });
    click(confirm);
    EXPECT_EQ(confirmed, 1);
    // Press on one control, release on another: nothing.
    int cancelled = 0;
    model.setOnCancel([&] { ++cancelled; });
    QPointF cancel = view->controlRect(Control::cancel)->center();
    // A press on cancel and a release on confirm run neither callback.
    QMouseEvent press(
        QEvent::MouseButtonPress, cancel, view->mapToGlobal(cancel), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(
        QEvent::MouseButtonRelease, confirm, view->mapToGlobal(confirm), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    QApplication::sendEvent(view.get(), &release);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(confirmed, 1);
}

TEST_F(ViewFixture, CardButtonsByFlags)
{
    struct Case {
        const char* name;
        std::function<void()> set;
        std::vector<Control> shown;
        std::vector<Control> hidden;
    };
    // The cases run in turn on one model in notice, so flags stay set from earlier cases: the
    // retry and learning cases still have canInsert on and no pending text. An empty pending text
    // still counts as a text to insert or copy, while no pending text hides both buttons whatever
    // canInsert says.
    const Case cases[] = {
        {"pending text, empty, with insert",
            [&] {
                model.setPendingText(std::string());
                model.setCanInsert(true);
            },
            {Control::insert, Control::copy}, {Control::retry, Control::learn, Control::no}},
        {"pending text without insert",
            [&] {
                model.setPendingText(std::string("текст"));
                model.setCanInsert(false);
            },
            {Control::copy}, {Control::insert}},
        {"insert without pending text",
            [&] {
                model.setPendingText(std::nullopt);
                model.setCanInsert(true);
            },
            {}, {Control::insert, Control::copy}},
        {"retry", [&] { model.setCanRetry(true); }, {Control::retry}, {}},
        {"learning",
            [&] {
                model.setLearnWords({{"a", "b", false}});
            },
            {Control::learn, Control::no}, {}},
    };
    model.setPhase(Phase::notice);
    for (const auto& c : cases) {
        c.set();
        for (auto control : c.shown)
            EXPECT_TRUE(view->controlRect(control)) << c.name << " " << int(control);
        for (auto control : c.hidden)
            EXPECT_FALSE(view->controlRect(control)) << c.name << " " << int(control);
    }
    // A card button takes clicks inside its capsule, not in its corners.
    int learned = 0;
    model.setOnLearn([&] { ++learned; });
    // The learn rectangle is read after fitView so the click lands where the layout put the
    // button.
    fitView();
    QRectF learn = *view->controlRect(Control::learn);
    click(learn.topLeft() + QPointF(1, 1));
    EXPECT_EQ(learned, 0);
    click(learn.center());
    EXPECT_EQ(learned, 1);

    // "Нет" answers like the close button.
    int dismissed = 0;
    model.setOnDismiss([&] { ++dismissed; });
    // Both controls run onDismiss, one call each.
    view->activate(Control::no);
    view->activate(Control::dismiss);
    EXPECT_EQ(dismissed, 2);
}

TEST_F(ViewFixture, HintAndPendingBlockGrowTheCard)
{
    model.setPhase(Phase::notice);
    model.setMessage("Сообщение");
    double plain = pill().height();
    model.setPendingText(std::string());
    model.setCanInsert(true);
    double withHint = pill().height();
    EXPECT_GT(withHint, plain); // the hint and the buttons, no text block for an empty text
    model.setPendingText(std::string("непустой текст"));
    EXPECT_GT(pill().height(), withHint);
}

TEST_F(ViewFixture, PartOfTheNotInsertedTextCanBeSelected)
{
    model.setPhase(Phase::notice);
    model.setMessage("Не удалось вставить");
    model.setPendingText(std::string("первое второе третье"));
    model.setCanInsert(true);
    fitView();
    // The widget is shown so the label is laid out and takes mouse events.
    view->show();
    QLabel* text = view->pendingText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QString::fromUtf8("первое второе третье"));
    // The label lies on the text block, inside the card.
    EXPECT_TRUE(view->pillRect().contains(QRectF(text->geometry())));

    // Drag across the first word and a little more.
    const QFontMetrics metrics(text->font());
    // The drag runs along the first line from x 1 to the width of "первое вт"; where it ends
    // depends on hit testing, so the selection length is only bounded, at least the first word and
    // less than the whole text.
    const int y = metrics.height() / 2;
    const QPoint from(1, y);
    const QPoint to(metrics.horizontalAdvance(QString::fromUtf8("первое вт")), y);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, text->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(text, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_TRUE(text->hasSelectedText());
    EXPECT_TRUE(QString::fromUtf8("первое второе третье").startsWith(text->selectedText()));
    EXPECT_GE(text->selectedText().size(), 6);
    EXPECT_LT(text->selectedText().size(), 20);

    // Without a text nothing stands there to select.
    model.setPendingText(std::string());
    // An empty pending text removes the label, so pendingText returns null.
    EXPECT_EQ(view->pendingText(), nullptr);
}

// A right click on the not-inserted text opens the menu of a read-only text,
// in Russian. Copy puts the selected part of the text as dictated on the
// clipboard (not the breaks of the shown lines; the whole rest where the
// selection takes in the ellipsis of a text cut short); Select All selects
// the whole shown text.
TEST_F(ViewFixture, TheNotInsertedTextHasARussianMenuThatCopiesTheSelection)
{
    // Long enough to wrap and be cut short; the asserts below stop the test if the layout shows it
    // on one line or whole.
    const QString dictated = QString::fromUtf8(
        "первое второе третье четвёртое пятое шестое седьмое восьмое девятое десятое одиннадцатое "
        "двенадцатое тринадцатое четырнадцатое пятнадцатое шестнадцатое семнадцатое восемнадцатое "
        "девятнадцатое двадцатое двадцать первое двадцать второе двадцать третье двадцать четвёртое");
    model.setPhase(Phase::notice);
    model.setMessage("Не удалось вставить");
    model.setPendingText(dictated.toStdString());
    model.setCanInsert(true);
    fitView();
    view->show();
    QLabel* text = view->pendingText();
    ASSERT_NE(text, nullptr);
    const QString shown = text->text();
    const int lineBreak = static_cast<int>(shown.indexOf('\n'));
    ASSERT_GT(lineBreak, 3) << "the text fits on one line";
    ASSERT_TRUE(shown.endsWith(QString::fromUtf8("…"))) << "the text is not cut short";

    const QPoint at(4, 6);
    // The menu a right click opens, its entries by title.
    auto rightClick = [&] {
        // The context menu opens as the active popup, so it is found through activePopupWidget
        // rather than through the label.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, text->mapToGlobal(at));
        QApplication::sendEvent(text, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        std::map<QString, QAction*> entries;
        // Separators are skipped and the entries are keyed by their titles.
        if (menu)
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    entries[action->text()] = action;
        return std::pair(menu, entries);
    };
    const QString copy = QString::fromUtf8("Копировать");
    const QString all = QString::fromUtf8("Выделить всё");

    // Nothing selected: nothing to copy.
    auto [menu, entries] = rightClick();
    ASSERT_NE(menu, nullptr) << "a right click opened no menu";
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_TRUE(entries.count(copy) && entries.count(all));
    EXPECT_FALSE(entries[copy]->isEnabled());
    // Each menu is closed before the next right click so activePopupWidget returns the new one.
    menu->close();

    struct Case {
        const char* what;
        std::function<void()> select; // through the label or its menu
        QString copied;
    };
    // The second case selects six shown characters starting three before the first break; the
    // clipboard must get the five dictated characters from that place. The third selects the whole
    // cut text and must copy the whole dictated text.
    const Case cases[] = {
        {"the first word", [&] { text->setSelection(0, 6); }, QString::fromUtf8("первое")},
        {"across the first line break", [&] { text->setSelection(lineBreak - 3, 6); }, dictated.mid(lineBreak - 3, 5)},
        {"everything, through the menu",
            [&] {
                auto [selectMenu, selectEntries] = rightClick();
                ASSERT_NE(selectMenu, nullptr);
                selectEntries[all]->trigger();
                selectMenu->close();
                // Select All covers every shown character, breaks and ellipsis included.
                EXPECT_EQ(text->selectedText().size(), shown.size());
            },
            dictated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        // The clipboard gets a known text first, so a Copy that did nothing fails the comparison.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        std::tie(menu, entries) = rightClick();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(entries.count(copy));
        EXPECT_TRUE(entries[copy]->isEnabled());
        if (c.copied == dictated) {
            // The card with its menu, as the user sees them.
            QImage picture(view->size() + QSize(0, menu->sizeHint().height()), QImage::Format_ARGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            painter.drawImage(0, 0, view->grab().toImage());
            painter.drawImage(view->mapFromGlobal(text->mapToGlobal(at)), menu->grab().toImage());
            painter.end();
            testing::saveArtefact(picture, "overlay-pending-text-menu.png");
        }
        entries[copy]->trigger();
        menu->close();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.copied.toStdString());
    }
}

TEST_F(ViewFixture, ModeMenuWithTwoChoicesMarksTheCurrentMode)
{
    model.resetForRecording();
    model.setModeName("Режим");
    model.setModeChoices({{testing::sceneMode(1), "Первый"}});
    // With one choice the mode shows as a chip, so there is no menu control.
    EXPECT_FALSE(view->controlRect(Control::modeMenu)); // one choice: the chip
    model.setModeChoices({{testing::sceneMode(1), "Первый"}, {testing::sceneMode(2), "Второй"}});
    model.setCurrentModeID(testing::sceneMode(2));
    fitView();
    ASSERT_TRUE(view->controlRect(Control::modeMenu));
    // The menu control stays at most 140 wide.
    EXPECT_LE(view->controlRect(Control::modeMenu)->width(), 140);
    EXPECT_EQ(view->help(Control::modeMenu), QString::fromUtf8("Режим этой диктовки"));

    std::optional<Uuid> chosen;
    model.setOnSelectMode([&](const Uuid& id) { chosen = id; });
    view->activate(Control::modeMenu);
    // After activate, modeMenu returns the menu that opened.
    QMenu* menu = view->modeMenu();
    ASSERT_TRUE(menu);
    auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("Первый"));
    // The check mark follows the current id, sceneMode(2), the second entry.
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isChecked());
    // Triggering an entry passes its id to onSelectMode.
    actions[0]->trigger();
    EXPECT_EQ(chosen, testing::sceneMode(1));
    menu->close();
}

TEST_F(ViewFixture, SizeChangeHandlerHearsEveryNewIdealSize)
{
    int changes = 0;
    view->setSizeChangeHandler([&] { ++changes; });
    model.resetForRecording();
    int afterShow = changes;
    // Entering recording from hidden changes the ideal size at least once.
    EXPECT_GE(afterShow, 1);
    // A new elapsed time leaves the size alone, so no call; the message then makes the pill a
    // card, exactly one call.
    model.setElapsed(5); // same size
    EXPECT_EQ(changes, afterShow);
    model.setMessage("строка");
    EXPECT_EQ(changes, afterShow + 1);
}

TEST(PillColors, ButtonFaces)
{
    testing::application();
    // From these calls: xmark gives the accent with (true, true) and the recording red with
    // (false, true); pause gives the accent with (false, true); checkmark with (false, false)
    // gives the quiet colour.
    EXPECT_EQ(PillColors::button(PillGlyph::xmark, true, true), PillColors::accent());
    EXPECT_EQ(PillColors::button(PillGlyph::xmark, false, true), PillColors::recording());
    EXPECT_EQ(PillColors::button(PillGlyph::pause, false, true), PillColors::accent());
    EXPECT_EQ(PillColors::button(PillGlyph::checkmark, false, false), PillColors::quiet());
    EXPECT_EQ(PillColors::recording(), QColor::fromRgbF(0.89f, 0.29f, 0.29f, 1.0f));
}

// Every phase of both styles, pictured for a look by eye.
TEST_F(ViewFixture, EveryPhaseOfBothStylesIsDrawn)
{
    for (auto style : {PillStyleID::plain, PillStyleID::pencil})
        for (const auto& scene : testing::overlayScenes()) {
            // Each scene gets its own model and view, so no state passes between scenes; all share
            // the fixture's clock.
            OverlayModel m([this] { return clock.now(); });
            m.setStyle(style);
            scene.fill(m);
            OverlayView v(m);
            v.setTranslucent(true);
            v.resize(v.sizeHint());
            QImage image(v.size(), QImage::Format_ARGB32);
            // The fill colour is what the check at the end compares against: a pixel 4 inside the
            // pill's left edge at mid height still showing it would mean nothing was painted
            // there.
            image.fill(QColor(70, 90, 120));
            v.render(&image);
            QString name
                = QString("overlay-%1-%2.png").arg(style == PillStyleID::plain ? "plain" : "pencil", scene.name);
            testing::saveArtefact(image, name);
            // The middle of the pill is painted with the background tint.
            QRect pill = v.pillRect().toRect();
            EXPECT_NE(image.pixelColor(pill.left() + 4, pill.center().y()), QColor(70, 90, 120)) << name.toStdString();
        }
}

} // namespace
} // namespace orvane::overlay
