/*
 * Checks OverlayViewRules, the functions the overlay view draws from: the timer text, and whether
 * the pill grows into a card with its text above or below. It also covers the elapsed time to
 * show, how the live preview is cut to fit, the shake offset, level bar heights, corner radii and
 * the pinned layout. The rules that read an OverlayModel get a model whose clock is fixed at 0,
 * filled through its setters; the others take plain numbers and strings. The expected values are
 * literal, so each case pins down an edge that a view change must keep.
 */
#include "app/overlay/logic/OverlayViewRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::overlay {
namespace {

namespace R = OverlayViewRules;

TEST(OverlayViewRules, TimeText)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Seconds are cut, not rounded, so 59.9 shows 0:59 and 65.7 shows 1:05; minutes keep counting
    // past 59 with no hours field, up to 600:00.
    const Case cases[]
        = {{0, "0:00"}, {59.9, "0:59"}, {65.7, "1:05"}, {600, "10:00"}, {3600, "60:00"}, {36000, "600:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(R::timeString(c.seconds), c.text) << c.seconds;
}

TEST(OverlayViewRules, PillOrCard)
{
    OverlayModel model([] { return 0.0; });
    using Phase = OverlayModel::Phase;
    // These phases never grow a body, and the next check shows that a message does not change that
    // for done.
    for (Phase p : {Phase::hidden, Phase::transcribing, Phase::processing, Phase::done}) {
        model.setPhase(p);
        EXPECT_FALSE(R::hasBody(model)) << int(p);
    }
    model.setMessage("строка");
    model.setPhase(Phase::done);
    EXPECT_FALSE(R::hasBody(model));
    // notice and error always have a body and never put their text above, whatever textAbove
    // holds.
    for (Phase p : {Phase::notice, Phase::error}) {
        model.setPhase(p);
        EXPECT_TRUE(R::hasBody(model));
        EXPECT_FALSE(R::textAbove(model));
    }
    // In recording the body comes only from an extra line: a message, a focus warning, the silence
    // warning or live text. textAbove reports true only when such a body exists and the model's
    // textAbove is set, which it is by default.
    model.setPhase(Phase::recording);
    model.setMessage("");
    EXPECT_FALSE(R::hasBody(model));
    EXPECT_FALSE(R::textAbove(model)); // no extra line: a pill, even with textAbove set
    model.setFocusWarning("");
    EXPECT_TRUE(R::hasBody(model)); // an empty warning still counts
    EXPECT_TRUE(R::textAbove(model));
    model.setFocusWarning(std::nullopt);
    model.setSilenceWarning(true);
    EXPECT_TRUE(R::hasBody(model));
    model.setSilenceWarning(false);
    model.setLiveVolatile("слово");
    EXPECT_TRUE(R::hasBody(model));
    model.setTextAbove(false);
    EXPECT_FALSE(R::textAbove(model));
}

TEST(OverlayViewRules, ShownTimeFreezesWhilePaused)
{
    OverlayModel model([] { return 0.0; });
    model.setElapsed(12);
    model.setElapsedAtPause(5);
    EXPECT_EQ(R::shownElapsed(model), 12);
    // Setting pausedAt makes the model paused, so the shown time switches from elapsed 12 to
    // elapsedAtPause 5.
    model.setPausedAt(1.0);
    EXPECT_EQ(R::shownElapsed(model), 5);
}

TEST(OverlayViewRules, PreviewTail)
{
    struct Case {
        const char* confirmed;
        const char* tentative;
        int limit;
        R::PreviewParts parts;
    };
    // Whole words are dropped from the front and an ellipsis marks the cut. When the tentative
    // part alone overflows, the confirmed side shrinks to just the ellipsis and the tentative part
    // loses words from its front without one. A text with no spaces is cut by characters. A limit
    // of 0 leaves only the ellipsis, or nothing when both parts are empty.
    const Case cases[] = {
        {"short", "text", 41, {"short", "text"}},
        {"the quick brown fox jumps over the lazy dog", "and runs away", 41,
            {"…jumps over the lazy dog", "and runs away"}},
        {"one two three", "four five six seven eight nine ten eleven twelve", 41,
            {"…", "six seven eight nine ten eleven twelve"}},
        {"alpha beta gamma delta epsilon zeta eta theta", "", 41, {"…beta gamma delta epsilon zeta eta theta", ""}},
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs", "", 41, {"…efghijklmnopqrstuvwxyzabcdefghijklmnopqrs", ""}},
        {"слово", "", 0, {"…", ""}},
        {"", "", 0, {"", ""}},
        // Cyrillic counts by character, not by byte: 41 characters fit a limit of 41.
        {"раз два три четыре пять шесть семь восемь", "", 41, {"раз два три четыре пять шесть семь восемь", ""}},
        // A tab before the tentative part is trimmed with the spaces.
        {"aaaa bbbb\t", "cccc", 12, {"…bbbb", "cccc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::tail(c.confirmed, c.tentative, c.limit), c.parts) << c.confirmed << " | " << c.tentative;
}

TEST(OverlayViewRules, PreviewCountsUserPerceivedCharacters)
{
    // "й" written as и + combining breve is one character: 5 fit a limit of 5.
    const char* word = "и\u0306и\u0306и\u0306и\u0306и\u0306";
    EXPECT_EQ(R::tail(word, "", 5), (R::PreviewParts{word, ""}));
    // With a limit of 4 the first composed character goes, both its code points together.
    EXPECT_EQ(R::tail(word, "", 4).confirmed, "…и\u0306и\u0306и\u0306и\u0306");
}

TEST(OverlayViewRules, PreviewLinesSetTheLimit)
{
    // 82 characters are exactly two lines of 41: two lines keep the text whole, one line keeps the
    // ellipsis and the last 41, and a negative count keeps only the ellipsis.
    std::string text(82, 'a');
    EXPECT_EQ(R::livePreviewParts(text, "", 2).confirmed, text);
    EXPECT_EQ(R::livePreviewParts(text, "", 1).confirmed, "…" + std::string(41, 'a'));
    EXPECT_EQ(R::livePreviewParts(text, "", -3).confirmed, "…");
}

TEST(OverlayViewRules, ShakeSwingsSixPointsAndComesToRest)
{
    struct Case {
        double amount;
        double offset;
    };
    // An amount of 0.125 gives +6 and 0.375 gives −6; 0, 0.5 and 1 rest at 0, and so does 7, far
    // outside that range.
    const Case cases[] = {{0, 0}, {0.5, 0}, {1, 0}, {0.125, 6}, {0.375, -6}, {7, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(R::shakeOffset(c.amount), c.offset, 1e-12) << c.amount;
}

TEST(OverlayViewRules, LevelBarHeights)
{
    // Bars never go below 3: 0 and 0.1 both give the floor, as do a negative level and NaN; level
    // 1 gives 18 and levels above 1 are not capped.
    EXPECT_EQ(R::levelBarHeight(0), 3);
    EXPECT_EQ(R::levelBarHeight(0.1f), 3);
    EXPECT_EQ(R::levelBarHeight(1), 18);
    EXPECT_GT(R::levelBarHeight(1.5f), 18);
    EXPECT_EQ(R::levelBarHeight(-2), 3);
    EXPECT_EQ(R::levelBarHeight(std::numeric_limits<float>::quiet_NaN()), 3);
}

TEST(OverlayViewRules, CornerRadius)
{
    // A pill is fully round, its radius half its height; a card's radius is held to 22 at height
    // 120, while a short card of height 30 still gets half, 15.
    EXPECT_EQ(R::pillCornerRadius(40, false), 20);
    EXPECT_EQ(R::pillCornerRadius(120, false), 60);
    EXPECT_EQ(R::pillCornerRadius(120, true), 22);
    EXPECT_EQ(R::pillCornerRadius(30, true), 15);
}

TEST(OverlayViewRules, PinnedLayout)
{
    const Size child{100, 80};
    // With both sides proposed and finite the proposal is taken; a missing or infinite side falls
    // back to the child's size, and with nothing at all the size is zero.
    EXPECT_EQ(R::pinnedSizeThatFits(300, 300, child), (Size{300, 300}));
    EXPECT_EQ(R::pinnedSizeThatFits(std::nullopt, 300, child), child);
    EXPECT_EQ(R::pinnedSizeThatFits(300, std::numeric_limits<double>::infinity(), child), child);
    EXPECT_EQ(R::pinnedSizeThatFits(std::nullopt, std::nullopt, std::nullopt), (Size{}));

    const Rect bounds{10, 20, 400, 300};
    // Pinned to the bottom, the child's y is 20 + 300 − 80 = 240; pinned to the top it keeps the
    // bounds' y of 20; with no child there is no placement.
    EXPECT_EQ(R::pinnedPlacement(bounds, child, true), (Rect{10, 240, 100, 80}));
    EXPECT_EQ(R::pinnedPlacement(bounds, child, false), (Rect{10, 20, 100, 80}));
    EXPECT_FALSE(R::pinnedPlacement(bounds, std::nullopt, true));
}

} // namespace
} // namespace orvane::overlay
