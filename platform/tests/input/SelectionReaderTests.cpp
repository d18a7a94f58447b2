/*
 * Checks how SelectionReader gets the selected text of the focused field on the fixture's desktop.
 * A selection with non-blank text is returned untrimmed and no key is sent. A blank or empty one
 * leads to a copy key: code 8 with Control, plus Shift for a terminal app ID. The user's clipboard
 * is put back afterwards, even when the copy arrives late. Time moves only through the
 * ManualScheduler, so each test advances the queue to reach the reader's waits.
 */
#include "platform/input/SelectionReader.h"

#include <gtest/gtest.h>

#include "InputFixture.h"

namespace orvane {
namespace {

using Sent = FakeKeySender::Sent;
using testing::control;
using testing::shift;

class SelectionReaderTest : public ::testing::Test, public testing::FakeDesktop {
protected:
    // Clears done and result first, so a second read in one test shows only its own outcome.
    void read()
    {
        done = false;
        result.reset();
        reader.selectedText(capture(), [this](std::optional<std::string> text) {
            done = true;
            result = std::move(text);
        });
    }

    SelectionReader reader{clipboard, keys, queue};
    bool done = false;
    std::optional<std::string> result;
};

TEST_F(SelectionReaderTest, TakesTheAccessibleSelectionWithoutTouchingTheClipboard)
{
    field->value = "  выделено  ";
    field->selectionSpan = TextSpan{0, 12};
    read();
    queue.runPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(result, "  выделено  ") << "returned untrimmed";
    EXPECT_TRUE(keys.sent.empty());
}

TEST_F(SelectionReaderTest, BlankSelectionFallsBackToACopyThatIsUndone)
{
    field->value = "a   b";
    // Characters 1 and 2 of "a   b" are spaces, so the accessible selection is blank and the
    // reader must copy instead.
    field->selectionSpan = TextSpan{1, 3};
    // The copy lands 50 ms after the key, inside the 0.1 s the test then advances.
    keys.onPost = [this](const Sent&) { queue.after(0.05, [this] { clipboard.copyElsewhere("скопировано"); }); };
    read();
    queue.advance(0.1);
    EXPECT_EQ(keys.sent, (std::vector<Sent>{{8, control}}));
    EXPECT_TRUE(done);
    EXPECT_EQ(result, "скопировано");
    EXPECT_EQ(clipboard.contents, userClipboard);
}

TEST_F(SelectionReaderTest, TerminalsCopyWithShift)
{
    apps.app->appID = "konsole";
    field->selectionSpan = TextSpan{0, 0};
    read();
    queue.advance(1);
    EXPECT_EQ(keys.sent, (std::vector<Sent>{{8, control | shift}}));
}

TEST_F(SelectionReaderTest, NoCopyGivesNothingAndALateCopyIsUndoneToo)
{
    field->selectionSpan = TextSpan{0, 0};
    read();
    // Still waiting at 0.29 s but finished by 0.31 s, so the reader's wait for a copy ends between
    // the two.
    queue.advance(0.29);
    EXPECT_FALSE(done);
    queue.advance(0.02);
    EXPECT_TRUE(done);
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(clipboard.contents, userClipboard);

    clipboard.copyElsewhere("a late copy of the selection");
    queue.advance(0.05);
    EXPECT_EQ(clipboard.contents, userClipboard) << "the late copy never replaces the user's clipboard for good";

    read();
    // Past the first wait plus lateCopySeconds the reader no longer watches the clipboard, so a
    // copy made after that stays.
    queue.advance(0.31 + SelectionReader::lateCopySeconds + 0.05);
    clipboard.copyElsewhere("the user's own copy, long after");
    queue.advance(1);
    EXPECT_EQ(clipboard.text(), "the user's own copy, long after");
}

} // namespace
} // namespace orvane
