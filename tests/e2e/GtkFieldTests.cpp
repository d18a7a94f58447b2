// Dictations into a GTK 3 line field (a Python window beside the Qt target):
// the pill stands by the field, and a quick tap that stops a dictation still
// inserts its text when the answer arrives while the stopping key is down.
// GTK takes the focus from its field as soon as our hotkey's grab holds the
// keyboard, so these roads see what the grab does to a target.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "tests/e2e/DictationFixture.h"
#include "tests/e2e/OverlayCard.h"

namespace orvane::e2e {
namespace {

class GtkFieldTest : public DictationFixture {
protected:
    void SetUp() override
    {
        DictationFixture::SetUp();
        if (HasFatalFailure())
            return;
        gtk = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", ORVANE_GTK_TARGET}, true, true);
        ASSERT_TRUE(waitForLine("focused entry", 30)) << "the GTK window did not focus its field";
    }
    void TearDown() override
    {
        gtk.reset();
        DictationFixture::TearDown();
    }

    // Reads the window's lines until one equal to `wanted` (or, for a
    // prefix ending in a space, starting with it); keeps the field's place.
    bool waitForLine(const std::string& wanted, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            const std::optional<std::string> line = gtk->readLine(left);
            if (!line)
                return false;
            if (line->starts_with("geometry ")) {
                std::istringstream in(line->substr(9));
                int x = 0, y = 0, width = 0, height = 0;
                in >> x >> y >> width >> height;
                field = QRect(x, y, width, height);
            }
            if (line->starts_with("text entry "))
                text = line->substr(11);
            if (*line == wanted)
                return true;
        }
        return false;
    }
    // Waits until the field's text satisfies `wanted`.
    bool fieldShows(const std::function<bool(const std::string&)>& wanted, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!wanted(text) && std::chrono::steady_clock::now() < deadline)
            waitForLine("", 0.2);
        return wanted(text);
    }
    static std::size_t occurrences(const std::string& haystack, const std::string& needle)
    {
        std::size_t count = 0;
        for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
            ++count;
        return count;
    }
    // The line the application logged for the pill's place this dictation.
    std::string pillLine() const
    {
        const std::string log = app->log();
        const auto at = log.rfind("Плашка: ");
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    }

    std::unique_ptr<test::ChildProcess> gtk;
    QRect field;
    std::string text;
};

// The first dictation finds the field empty (no caret to measure: the
// field's place), the second after the text inserted (the caret's place).
TEST_F(GtkFieldTest, ThePillStandsByTheField)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);
    ASSERT_TRUE(field.isValid()) << "the window did not say where its field is";

    std::size_t round = 0;
    for (const char* anchor : {"Плашка: field(text)", "Плашка: caret · "}) {
        ++round;
        SCOPED_TRACE(anchor);
        const std::size_t before = app->log().size();
        desktop().key(xF6, true);
        ASSERT_TRUE(recorderListens());
        ASSERT_TRUE(test::waitUntil(60, [&] { return app->log().find("Плашка: ", before) != std::string::npos; }))
            << "the pill was not placed";
        std::optional<QRect> pill;
        test::waitUntil(60, [&] { return (pill = OverlayCard::overlayWindow(app->pid())).has_value(); });
        speakAndRest();
        desktop().key(xF6, false);

        const std::string line = pillLine();
        EXPECT_TRUE(line.starts_with(anchor)) << line;
        ASSERT_TRUE(pill) << "no overlay while recording";
        // Just under the field or just over it, starting within its width.
        const int below = pill->top() - field.bottom();
        const int above = field.top() - pill->bottom();
        EXPECT_TRUE((below >= -20 && below <= 80) || (above >= -20 && above <= 80))
            << "field " << field.x() << "," << field.y() << " " << field.width() << "×" << field.height() << ", pill "
            << pill->x() << "," << pill->y() << " " << pill->width() << "×" << pill->height();
        EXPECT_TRUE(pill->left() >= field.left() - 40 && pill->left() <= field.right())
            << "pill at x " << pill->x() << ", field from x " << field.left() << " to " << field.right();
        screenshot("pill-" + std::to_string(round));

        ASSERT_TRUE(service.waitForUploads(round, 60)) << "nothing was uploaded";
        EXPECT_TRUE(fieldShows([&](const std::string& t) { return occurrences(t, sentence) == round; }, 60)) << text;
    }
}

// The stopping key stays down while the answer comes back; several rounds,
// each tap being a grab of its own.
TEST_F(GtkFieldTest, AQuickTapThatStopsInsertsWhenTheAnswerComesWhileTheKeyIsDown)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);

    for (std::size_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        desktop().key(xF6, true);
        desktop().key(xF6, false);
        ASSERT_TRUE(recorderListens());
        speakAndRest();
        stopHoldingThroughTheAnswer(round);

        EXPECT_TRUE(fieldShows([&](const std::string& t) { return occurrences(t, sentence) == round; }, 60))
            << text;
        EXPECT_EQ(app->log().find("Курсор не в текстовом поле"), std::string::npos) << "the text was parked";
        if (HasFailure())
            break;
    }
    const auto record = recordOfTheSentence();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->inserted);
}

} // namespace
} // namespace orvane::e2e
