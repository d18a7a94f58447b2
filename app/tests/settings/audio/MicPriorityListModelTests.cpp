/*
 * Tests the microphone priority list model behind the page's rows, fed with an in-memory store,
 * the UI state and a connected-uid set that the test edits directly. Each row's status, icon,
 * position and forget button come from the stored order and from which uids are connected. A drag
 * goes through dragMoved, which changes only the UI state and the row offsets, and then ends with
 * dragEnded or cancelDrag; only a drop on a new place writes the reordered list, once. moveUp,
 * moveDown and forget write at once.
 */
#include <QSignalSpy>

#include "app/settings/audio/MicPriorityListModel.h"
#include "app/tests/settings/general/PageFixture.h"
#include "core/settings/MicPriority.h"

namespace orvane::test {
namespace {

using settings::MicPriorityListModel;
using Model = MicPriorityListModel;

KnownMic mic(std::string id, bool bluetooth = false)
{
    // Builds a stored entry whose display name is "Mic " followed by the id.
    return {id, "Mic " + id, bluetooth, 0};
}

class MicListTest : public PageFixture {
protected:
    void givenList(std::vector<KnownMic> list)
    {
        given([&](AppSettings& s) { s.audio.micPriority = std::move(list); });
    }

    std::vector<std::string> storedIDs() const
    {
        std::vector<std::string> ids;
        for (const auto& m : store.settings().audio.micPriority)
            ids.push_back(m.id);
        return ids;
    }

    QVariant cell(int row, int role) { return model.data(model.index(row), role); }
    QString status(int row) { return cell(row, Model::StatusRole).toString(); }

    ui::SettingsUIState ui{defaults};
    std::set<std::string> connected;
    // The lambda returns the set as it is at the moment of the call, so tests assign connected
    // before reading any row.
    Model model{store, ui, [this] { return connected; }};
};

TEST_F(MicListTest, TheSearchStopsAtTheSystemRow)
{
    // A is first but disconnected, so the search moves on and stops at the system row, which is
    // chosen; B is connected but lies below it and is never reached.
    connected = {"B"};
    givenList({mic("A"), MicPriority::systemDefault(), mic("B")});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(status(0), "· не подключён");
    EXPECT_TRUE(cell(0, Model::CanForgetRole).toBool());
    EXPECT_EQ(status(1), "· будет использован");
    EXPECT_EQ(cell(1, Model::NameRole).toString(), "Системный по умолчанию");
    EXPECT_EQ(cell(1, Model::IconRole).toString(), "gearshape");
    EXPECT_FALSE(cell(1, Model::CanForgetRole).toBool()) << "the system row is never forgotten";
    EXPECT_EQ(status(2), "") << "B is not chosen: the search stops at the system row";
    EXPECT_FALSE(cell(2, Model::CanForgetRole).toBool()) << "a connected microphone is not forgotten";
    // Positions count from one and end with a dot: row 2 reads "3.".
    EXPECT_EQ(cell(2, Model::PositionRole).toString(), "3.");
}

TEST_F(MicListTest, AConnectedMicAboveTheSystemRowIsChosen)
{
    connected = {"B"};
    givenList({mic("B"), MicPriority::systemDefault()});
    EXPECT_EQ(status(0), "· будет использован");
    EXPECT_EQ(cell(0, Model::StatusKindRole).toString(), "chosen");
    EXPECT_EQ(status(1), "");
}

TEST_F(MicListTest, AConnectedBluetoothMicThatIsNotChosenSaysSo)
{
    connected = {"W", "H"};
    givenList({mic("W"), mic("H", true), MicPriority::systemDefault()});
    // W is connected and first, so it is chosen; H is connected and Bluetooth but second, so it
    // gets the Bluetooth status and icon instead of an empty status.
    EXPECT_EQ(status(1), "· Bluetooth, качество ниже");
    EXPECT_EQ(cell(1, Model::StatusKindRole).toString(), "bluetooth");
    EXPECT_EQ(cell(1, Model::IconRole).toString(), "airpodspro");
    EXPECT_EQ(cell(0, Model::IconRole).toString(), "mic");
}

TEST_F(MicListTest, DragTargetsAndOffsetsFollowTheDistance)
{
    givenList({mic("0"), mic("1"), mic("2"), mic("3")});
    struct Case {
        double translation;
        int target;
    };
    // All cases drag row 0 of four. They fit a pitch of 30 per row, rounded to nearest with halves
    // up and kept within the list: 44/30 ≈ 1.47 gives 1, 45/30 = 1.5 gives 2, -14.9 gives 0, and
    // ±10 000 give 3 and 0.
    for (const Case& c : {Case{44, 1}, {45, 2}, {10'000, 3}, {-10'000, 0}, {-14.9, 0}}) {
        model.dragMoved(0, c.translation);
        EXPECT_EQ(model.dropIndex(), c.target) << c.translation;
    }
    // With row 0 aimed at row 1, row 1 slides up one pitch to fill the gap and row 2 stays where
    // it is.
    model.dragMoved(0, 44);
    EXPECT_DOUBLE_EQ(model.offset(0), 44) << "the dragged row follows the pointer";
    EXPECT_DOUBLE_EQ(model.offset(1), -30);
    EXPECT_DOUBLE_EQ(model.offset(2), 0);
    EXPECT_TRUE(changes.empty()) << "nothing is written while dragging";
    EXPECT_FALSE(cell(0, Model::DividerRole).toBool()) << "no dividers during a drag";
    EXPECT_TRUE(cell(0, Model::DraggedRole).toBool());

    // The drop writes the moved order once and clears the drag state in the UI; the dividers come
    // back everywhere except under the last row.
    model.dragEnded();
    ASSERT_EQ(changes.size(), 1u) << "one write on the drop";
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"1", "0", "2", "3"}));
    EXPECT_FALSE(ui.micDragID());
    EXPECT_EQ(ui.micDragTranslation(), 0.0);
    EXPECT_TRUE(cell(0, Model::DividerRole).toBool());
    EXPECT_FALSE(cell(3, Model::DividerRole).toBool()) << "no divider under the last row";
}

TEST_F(MicListTest, DraggingUpShiftsTheRowsBetweenDown)
{
    givenList({mic("0"), mic("1"), mic("2"), mic("3")});
    // -65/30 ≈ -2.17 rounds to -2, so row 3 aims at row 1; rows 1 and 2 each move down one pitch
    // and row 0 stays.
    model.dragMoved(3, -65); // to row 1
    EXPECT_EQ(model.dropIndex(), 1);
    EXPECT_DOUBLE_EQ(model.offset(0), 0);
    EXPECT_DOUBLE_EQ(model.offset(1), 30);
    EXPECT_DOUBLE_EQ(model.offset(2), 30);
    model.dragEnded();
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"0", "3", "1", "2"}));
}

TEST_F(MicListTest, ADropOnItsOwnPlaceWritesNothing)
{
    givenList({mic("0"), mic("1")});
    // 4 points down rounds to no move, so the target is row 1 itself; the drop writes nothing but
    // still ends the drag.
    model.dragMoved(1, 4);
    model.dragEnded();
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(model.dragging());
}

TEST_F(MicListTest, AMicForgottenDuringTheDragLeavesTheRowsInPlace)
{
    givenList({mic("0"), mic("1"), mic("2")});
    model.dragMoved(0, 60);
    // The dragged id "0" leaves the stored list mid-drag, so there is no target and no offset, and
    // the drop has nothing to move.
    given([](AppSettings& s) { s.audio.micPriority.erase(s.audio.micPriority.begin()); });
    EXPECT_FALSE(model.dropIndex());
    EXPECT_DOUBLE_EQ(model.offset(1), 0);
    model.dragEnded();
    EXPECT_TRUE(changes.empty());
}

TEST_F(MicListTest, TheListDisappearingEndsTheDragWithoutAWrite)
{
    givenList({mic("0"), mic("1")});
    QSignalSpy drag(&model, &Model::dragChanged);
    model.dragMoved(0, 40);
    // cancelDrag clears the UI's drag id and translation without writing; dragChanged fires once
    // for the start and once more for the end.
    model.cancelDrag();
    EXPECT_FALSE(ui.micDragID());
    EXPECT_EQ(ui.micDragTranslation(), 0.0);
    EXPECT_TRUE(changes.empty());
    EXPECT_GE(drag.count(), 2);
}

TEST_F(MicListTest, ScreenReaderMovesWriteEvenAtTheEnds)
{
    givenList({mic("0"), mic("1"), mic("2")});
    // moveDown(0) gives 1, 0, 2, and moveUp(2) then lifts 0 above 2.
    model.moveDown(0);
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"1", "0", "2"}));
    model.moveUp(2);
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"1", "2", "0"}));
    EXPECT_EQ(changes.size(), 2u);
    // Up from the first row and down from the last leave the list as it is, and an unchanged list
    // adds nothing to changes.
    model.moveUp(0);
    model.moveDown(2);
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"1", "2", "0"})) << "the first row does not go higher";
    EXPECT_EQ(changes.size(), 2u) << "an unchanged document is not reported";
}

TEST_F(MicListTest, ForgetRemovesEveryEntryWithThatID)
{
    givenList({mic("A"), mic("B"), mic("A"), MicPriority::systemDefault()});
    // Row 2 holds the second "A"; forget drops both "A" entries in one write and keeps B and the
    // system row.
    model.forget(2);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"B", std::string(MicPriority::systemDefaultID)}));
}

TEST_F(MicListTest, AnEmptyListHasNoRowsAndNoTarget)
{
    givenList({});
    EXPECT_EQ(model.rowCount(), 0);
    // Dragging row 0 of an empty list gives no target, and the drop writes nothing.
    model.dragMoved(0, 30);
    EXPECT_FALSE(model.dropIndex());
    model.dragEnded();
    EXPECT_TRUE(changes.empty());
}

} // namespace
} // namespace orvane::test
