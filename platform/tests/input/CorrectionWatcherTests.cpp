/*
 * Drives CorrectionWatcher through a fake desktop and a manual scheduler. Each test dictates the
 * same text into a field after an emoji-led prefix, lets the watcher see the insertion, then edits
 * the text, moves the caret or focus and advances time. Results are read from the offered word
 * batches and from the watcher's debug log lines, which give positions in UTF-16 units. The
 * fixture prints the captured log when a test fails.
 */
#include "platform/input/CorrectionWatcher.h"

#include <gtest/gtest.h>

#include <iostream>

#include "core/common/TextServices.h"
#include "InputFixture.h"

namespace orvane {
namespace {

using testing::LogCapture;

// Before the insertion the field holds "🙂 Привет, " (an emoji: two UTF-16 units).
const std::string prefix = "🙂 Привет, ";
// 11 is the prefix length in UTF-16 units: the emoji counts 2, then a space, six letters, a comma
// and a space.
const std::int64_t prefixUnits = 11;
const std::string inserted = "завтра обсудим кубернетис и докер на созвоне с командой";

// Expected strings are measured in the same UTF-16 units the watcher logs, so the log lines built
// in the tests match exactly.
std::int64_t units(const std::string& text)
{
    return static_cast<std::int64_t>(TextServices::utf16Length(text));
}

class CorrectionWatcherTest : public ::testing::Test, public testing::FakeDesktop {
protected:
    // The field ends up holding prefix + inserted, with the caret after the inserted text, as a
    // real paste leaves it.
    CorrectionWatcherTest()
    {
        field->value = prefix;
        field->selectionSpan = TextSpan{prefixUnits, 0};
        field->insertAtCaret(inserted);
    }

    // Each call starts a fresh watch on the same inserted text with a new focus snapshot; each
    // offered batch becomes one entry of offers.
    void watch(std::unordered_set<std::string> known = {})
    {
        watcher.watch(inserted, capture(), std::move(known),
            [this](std::vector<LearnedWord> words) { offers.push_back(std::move(words)); });
    }
    // The user changes the inserted span; the caret stands `caret` units into the new span.
    void edit(const std::string& span, std::int64_t caret)
    {
        field->value = prefix + span;
        field->selectionSpan = TextSpan{prefixUnits + caret, 0};
    }
    // Flattens all batches, in offer order, into their written forms, so one comparison checks
    // both how many words came and which ones.
    std::vector<std::string> written() const
    {
        std::vector<std::string> out;
        for (const auto& batch : offers)
            for (const LearnedWord& w : batch)
                out.push_back(w.written);
        return out;
    }

    // On failure every captured log line goes to stderr; log is still alive here because members
    // are destroyed only after the destructor body.
    ~CorrectionWatcherTest() override
    {
        if (HasFailure())
            for (const std::string& line : log.lines)
                std::cerr << "log: " << line << "\n";
    }

    // Declared before watcher, so logging is captured from the watcher's construction on and log
    // outlives it.
    LogCapture log;
    CorrectionWatcher watcher{queue};
    std::vector<std::vector<LearnedWord>> offers;
};

TEST_F(CorrectionWatcherTest, StartsAfterHalfASecondWithUtf16Positions)
{
    watch();
    // Just under the half-second delay, so nothing may be logged yet.
    queue.advance(0.49);
    EXPECT_TRUE(log.lines.empty());
    queue.advance(0.01);
    // The start line gives the whole field length, the insertion length, its start at 11 and a
    // caret at the end of the field.
    EXPECT_TRUE(log.has("DEBUG learn: старт · поле " + std::to_string(prefixUnits + units(inserted)) + " · вставлено "
        + std::to_string(units(inserted)) + " с позиции 11 · курсор " + std::to_string(prefixUnits + units(inserted))));
}

TEST_F(CorrectionWatcherTest, CorrectionIsOfferedAfterAPauseOnceTheCaretHasLeftIt)
{
    watch();
    queue.advance(0.5);
    std::string span = inserted;
    span.replace(span.find("кубернетис"), std::string("кубернетис").size(), "Kubernetes");
    // "завтра обсудим " is 15 units, so the corrected word spans 15 to 25, the place the pause
    // line reports below.
    const std::int64_t wordEnd = units("завтра обсудим Kubernetes");
    edit(span, wordEnd); // the caret touches the end of the corrected word
    queue.advance(0.3);
    EXPECT_TRUE(log.has("DEBUG learn: правка · вставка теперь " + std::to_string(units(span)) + " · курсор "
        + std::to_string(wordEnd)));
    // A pause long enough to produce a pause line, while the caret still touches the corrected
    // word.
    queue.advance(1.2);
    EXPECT_TRUE(offers.empty()) << "the word the caret touches is left for later";
    EXPECT_EQ(log.count("DEBUG learn: тишина · курсор (от начала вставки) " + std::to_string(wordEnd)
                  + " · кандидатов 1 · места [\"15-25\"] · всё: false"),
        1u)
        << "one pause line per pause";

    field->selectionSpan = TextSpan{prefixUnits + units(span), 0}; // the caret moves to the end
    // Once the caret has left the word, the next poll offers it.
    queue.advance(0.3);
    EXPECT_EQ(written(), std::vector<std::string>{"Kubernetes"});
    EXPECT_TRUE(log.has("Исправления после вставки: предложено слов для словаря — 1"));
    queue.advance(3);
    EXPECT_EQ(offers.size(), 1u) << "a word offered once is not offered again";

    // A minute after the start the watch ends on its own, without offering the word a second time.
    queue.advance(60);
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_EQ(offers.size(), 1u);
}

TEST_F(CorrectionWatcherTest, KnownWordsAreNeverOffered)
{
    // The known set holds only the lowercase form, yet the capitalised correction is still not
    // offered during the whole minute.
    watch({"kubernetes"});
    queue.advance(0.5);
    std::string span = inserted;
    span.replace(span.find("кубернетис"), std::string("кубернетис").size(), "Kubernetes");
    edit(span, 0);
    queue.advance(61);
    EXPECT_TRUE(offers.empty());
    EXPECT_FALSE(watcher.isWatching());
}

TEST_F(CorrectionWatcherTest, FocusLeavingEndsWithAFinalOfferOfEverything)
{
    watch();
    queue.advance(0.5);
    std::string span = inserted;
    span.replace(span.find("докер"), std::string("докер").size(), "Docker");
    edit(span, units("завтра обсудим кубернетис и Docker"));
    queue.advance(0.3);
    // Focus moves to a different text field, which ends the watch.
    app->focus = FakeElement::field("text");
    queue.advance(0.3);
    EXPECT_TRUE(log.has("DEBUG learn: конец · фокус ушёл"));
    EXPECT_EQ(written(), std::vector<std::string>{"Docker"}) << "the caret does not matter at the end";
    // At the end the caret is reported as none and "all" is true; 28-34 is the six-unit
    // replacement after 28 units of earlier inserted text.
    EXPECT_TRUE(
        log.has("DEBUG learn: тишина · курсор (от начала вставки) нет · кандидатов 1 · места [\"28-34\"] · всё: true"));
    EXPECT_FALSE(watcher.isWatching());
}

TEST_F(CorrectionWatcherTest, EditOutsideTheInsertionEndsTheWatch)
{
    watch();
    queue.advance(0.5);
    std::string span = inserted;
    span.replace(span.find("докер"), std::string("докер").size(), "Docker");
    edit(span, 0);
    queue.advance(0.3);
    // The text before the insertion changes while the span itself stays the same, which ends the
    // watch with a final offer.
    field->value = "Пока, " + span;
    queue.advance(0.3);
    EXPECT_TRUE(log.has(
        "DEBUG learn: конец · поле изменилось вокруг вставки (поле " + std::to_string(units(*field->value)) + ")"));
    EXPECT_EQ(written(), std::vector<std::string>{"Docker"});
}

TEST_F(CorrectionWatcherTest, UnreadableFocusOrFieldEndsTheWatch)
{
    watch();
    queue.advance(0.5);
    app->focus = nullptr;
    queue.advance(0.3);
    EXPECT_TRUE(log.has("DEBUG learn: конец · фокус не читается"));

    // Restores focus so that a second watch can start and then lose its field value instead.
    app->focus = field;
    watch();
    queue.advance(0.8);
    field->value.reset();
    queue.advance(0.3);
    EXPECT_TRUE(log.has("DEBUG learn: конец · поле не читается"));
    EXPECT_FALSE(watcher.isWatching());
}

TEST_F(CorrectionWatcherTest, NewDictationStopsTheWatchWithoutOffers)
{
    // Stopped before the watch has read the field: the field was not watched.
    watch();
    // 0.2 s is before the half-second first read, so the stop comes before the watch has read the
    // field.
    queue.advance(0.2);
    watcher.stop();
    queue.advance(61);
    EXPECT_TRUE(offers.empty());
    EXPECT_TRUE(log.has("Исправления после вставки не отслеживаются: текст поля не читается"));
    EXPECT_FALSE(log.has("DEBUG learn: остановлено новой диктовкой"));

    // Stopped while watching.
    log.lines.clear();
    watch();
    queue.advance(0.8);
    watcher.stop();
    queue.advance(61);
    EXPECT_TRUE(offers.empty());
    EXPECT_TRUE(log.has("DEBUG learn: остановлено новой диктовкой"));
    EXPECT_FALSE(log.has("Исправления после вставки не отслеживаются: текст поля не читается"));

    watch();
    queue.advance(0.5);
    std::string span = inserted;
    span.replace(span.find("докер"), std::string("докер").size(), "Docker");
    edit(span, 0);
    queue.advance(0.3);
    watch(); // a new watch replaces the old one without its final offer
    EXPECT_TRUE(offers.empty());
}

TEST_F(CorrectionWatcherTest, FieldsThatCannotBeWatched)
{
    // A password field is refused at once, and nothing is scheduled at all.
    field->roleName = "password text";
    watch();
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_EQ(queue.pendingCount(), 0u);

    field->roleName = "text";
    field->value.reset();
    watch();
    queue.advance(0.5);
    EXPECT_TRUE(log.has("Исправления после вставки не отслеживаются: текст поля не читается"));
    EXPECT_FALSE(watcher.isWatching());

    // A field whose text does not contain the insertion is reported the same way as an unreadable
    // one.
    field->value = "something else entirely";
    log.lines.clear();
    watch();
    queue.advance(0.5);
    EXPECT_TRUE(log.has("Исправления после вставки не отслеживаются: текст поля не читается"));
}

TEST_F(CorrectionWatcherTest, WithoutEditsRunsAMinuteAndOffersNothing)
{
    watch();
    queue.advance(0.5 + 59.9);
    EXPECT_TRUE(watcher.isWatching());
    queue.advance(0.61); // at most one poll past the minute
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_TRUE(offers.empty());
    // Counts pause lines; with no edits there is one during the minute and one at the end.
    std::size_t pauseLines = 0;
    for (const std::string& line : log.lines)
        pauseLines += line.starts_with("DEBUG learn: тишина") ? 1 : 0;
    EXPECT_EQ(pauseLines, 2u) << "once during the watch, once at the end";
}

} // namespace
} // namespace orvane
