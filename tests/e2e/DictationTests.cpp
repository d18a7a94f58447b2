// The acceptance test: real dictations through the application binary on the
// private desktop with the cloud engine, one test per road: the three ways
// to start and stop (hold, tap, link), the two insertion roads (through the
// accessibility bus, and by paste where a per-application override asks for
// it), and a password field.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/engine/EngineID.h"
#include "tests/e2e/DictationFixture.h"
#include "tests/e2e/OverlayCard.h"

namespace orvane::e2e {
namespace {

// Ctrl+V as the Qt target reports it: Qt::Key_V with Qt::ControlModifier.
const std::string pasteKey = "key 86 67108864";

class DictationTest : public DictationFixture {
protected:
    // The road's end: the sentence in the field, its record with its audio.
    void expectTheSentenceInsertedAndKept()
    {
        EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");
        const auto record = recordOfTheSentence();
        ASSERT_TRUE(record) << "no history record holds the sentence";
        EXPECT_EQ(record->engineID, EngineID::openAI);
        EXPECT_EQ(record->finalText, sentence);
        EXPECT_TRUE(record->inserted);
        EXPECT_TRUE(audioKept(*record)) << record->audioFile.value_or("(no audio file named)");
    }
    // Launched with insertion through the accessibility bus, a tap starts a
    // dictation and the phrase is spoken.
    void launchTapAndSpeak()
    {
        AppSettings settings = OrvaneApp::cloudSettings();
        settings.insertion.method = InsertionMethod::accessibility;
        launch(settings);
        desktop().key(xF6, true);
        desktop().key(xF6, false);
        ASSERT_TRUE(recorderListens());
        speakAndRest();
    }
};

TEST_F(DictationTest, HoldF6SpeakRelease)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);

    service.holdAnswers();
    desktop().key(xF6, true);
    ASSERT_TRUE(recorderListens());
    auto spoken = speakLater();
    EXPECT_TRUE(test::waitUntil(60, [&] { return OverlayCard::overlayWindow(app->pid()).has_value(); }))
        << "no overlay while recording";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screenshot("recording");
    ASSERT_TRUE(spoken.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    desktop().key(xF6, false);

    ASSERT_TRUE(service.waitForUploads(1, 60)) << app->standardError();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(OverlayCard::overlayWindow(app->pid())) << "no overlay while transcribing";
    screenshot("transcribing");
    service.releaseAnswers();
    EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");
    // Done: the text in the field, and the pill gone (nothing to warn about).
    EXPECT_TRUE(test::waitUntil(60, [&] { return !OverlayCard::overlayWindow(app->pid()); })) << "the pill stays";
    screenshot("done");
    expectOneGoodUpload();
    expectTheSentenceInsertedAndKept();
    EXPECT_EQ(keysSeen(), std::vector<std::string>{}) << "the accessibility road posts no key";
}

TEST_F(DictationTest, TapStartsAndASecondTapStops)
{
    ASSERT_NO_FATAL_FAILURE(launchTapAndSpeak());
    desktop().key(xF6, true);
    desktop().key(xF6, false);

    expectOneGoodUpload();
    expectTheSentenceInsertedAndKept();
}

// Qt gives up its window's focus to our grab after a moment (0.4 s): the
// answer comes back once the stopping key has been down for longer.
TEST_F(DictationTest, ATapThatStopsInsertsWhenTheAnswerComesWhileTheKeyIsDown)
{
    ASSERT_NO_FATAL_FAILURE(launchTapAndSpeak());
    service.holdAnswers();
    desktop().key(xF6, true);
    ASSERT_TRUE(service.waitForUploads(1, 60)) << "nothing was uploaded";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    service.releaseAnswers();
    test::waitUntil(2, [&] { return recordCount() >= 1; });
    desktop().key(xF6, false);

    expectTheSentenceInsertedAndKept();
}

TEST_F(DictationTest, ToggleLinkStartsAndStops)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);

    // The toggle command: "record" starts a dictation and stops the running one.
    EXPECT_EQ(app->runAgain({"orvane://record"}), 0);
    ASSERT_TRUE(recorderListens());
    speakAndRest();
    EXPECT_EQ(app->runAgain({"orvane://record"}), 0);

    expectOneGoodUpload();
    expectTheSentenceInsertedAndKept();
}

TEST_F(DictationTest, PerApplicationPasteRestoresTheUsersClipboard)
{
    // Accessibility everywhere, but this application's override asks for a paste.
    const std::string appID = targetAppID();
    ASSERT_FALSE(appID.empty()) << "the target's application id is unreadable";
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    settings.insertion.restoreClipboard = true;
    settings.insertion.appOverrides.push_back({appID, "Orvane input target", InsertionMethod::paste, 400, false});
    launch(settings);
    desktop().setClipboard("копия пользователя");

    holdAndSpeak();

    expectOneGoodUpload();
    expectTheSentenceInsertedAndKept();
    const auto keys = keysSeen();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), pasteKey), 1) << "pasted once with Ctrl+V";
    EXPECT_TRUE(test::waitUntil(60, [&] { return desktop().clipboard() == "копия пользователя"; }))
        << desktop().clipboard().value_or("(empty)");
}

TEST_F(DictationTest, PasswordFieldGetsACopyMarkedTransient)
{
    launch(OrvaneApp::cloudSettings());
    desktop().setClipboard("копия пользователя");
    ASSERT_TRUE(desktop().focusTarget("password"));

    holdAndSpeak();

    expectOneGoodUpload();
    EXPECT_TRUE(test::waitUntil(60, [&] { return desktop().clipboard() == sentence; }))
        << desktop().clipboard().value_or("(empty)");
    const auto targets = desktop().clipboardTargets();
    EXPECT_NE(std::find(targets.begin(), targets.end(), "x-kde-passwordManagerHint"), targets.end());
    // Nothing reached the field: no edit, no paste key.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto& lines = desktop().targetLines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("text "); }), 0);
    const auto keys = keysSeen();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), pasteKey), 0);
    const auto record = recordOfTheSentence();
    ASSERT_TRUE(record) << "the dictation is in the history";
    EXPECT_FALSE(record->inserted);
    EXPECT_TRUE(audioKept(*record));
}

} // namespace
} // namespace orvane::e2e
