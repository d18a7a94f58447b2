// The acceptance test's failure roads through the application binary: the
// service fails and the on-device fallback answers; the service never
// answers and the error card's retry brings the text; no microphone at all.
// Nothing the user said is lost on the way.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/engine/EngineID.h"
#include "platform/tests/audio/ChildProcess.h"
#include "tests/e2e/AccessibleUI.h"
#include "tests/e2e/DictationFixture.h"
#include "tests/e2e/MicrophonelessSoundServer.h"
#include "tests/e2e/OverlayCard.h"

namespace orvane::e2e {
namespace {

using FailureRoadTest = DictationFixture;

TEST_F(FailureRoadTest, ServerErrorFallsBackToTheOnDeviceEngine)
{
    installScriptedWhisper();
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.recognition.setFallbackEngineID(std::string(EngineID::whisperSmall));
    // Without voice detection, the whole recording goes to the service and then to the fallback.
    settings.recognition.useVAD = false;
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);
    service.answer(FakeTranscriptionService::Answer::serverError);

    holdAndSpeak();

    ASSERT_TRUE(service.waitForUploads(1, 60));
    // An empty `problem` means the upload passed `check`: 16 kHz mono 16-bit audio of the expected
    // length that is not silent.
    EXPECT_EQ(service.uploads()[0].problem, "");
    const auto record = recordWhere([](const HistoryRecord& r) { return r.engineID == EngineID::whisperSmall; }, 60);
    ASSERT_TRUE(record) << "no record names the fallback engine\n" << OrvaneApp::logText();
    EXPECT_TRUE(isScriptedWord(record->rawText)) << record->rawText;
    EXPECT_TRUE(fieldShows(record->finalText)) << desktop().focusedText().value_or("(unreadable)");
    EXPECT_TRUE(audioKept(*record));
    // The fallback answers after the one failed upload; a second upload would mean the service was
    // asked again.
    EXPECT_EQ(service.uploads().size(), 1u) << "the service is asked once";
}

TEST_F(FailureRoadTest, ServiceThatNeverAnswersOffersARetryThatInserts)
{
    // The shortest time-out: a whole-clip attempt still gets 20 s.
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.recognition.cloudTimeoutSeconds = 1;
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);
    // From now on the service holds each request open without a reply, so the app's one-second
    // time-out fires.
    service.answer(FakeTranscriptionService::Answer::silence);

    holdAndSpeak();

    ASSERT_TRUE(service.waitForUploads(1, 60));
    EXPECT_EQ(service.uploads()[0].problem, "");
    const OverlayCard card = OverlayCard::error("Сервис не ответил вовремя.", true);
    // Checked before the screenshot is taken but asserted after it, so the screenshot shows the
    // failure too.
    const bool shown = card.isShownBy(app->pid(), 30);
    screenshot("timeout");
    ASSERT_TRUE(shown) << "the time-out card is not on the screen; it differs by " << card.differenceFrom(app->pid());
    EXPECT_EQ(desktop().focusedText(), "") << "nothing is inserted on a failure";
    const auto failed = recordWhere([](const HistoryRecord& r) { return r.engineID == EngineID::openAI; });
    ASSERT_TRUE(failed) << "the failed dictation is in the history";
    EXPECT_EQ(failed->finalText, "");
    EXPECT_TRUE(audioKept(*failed)) << "its audio is kept for the retry";

    // Switched before the click, so the retry's upload gets the text answer.
    service.answer(FakeTranscriptionService::Answer::text);
    const auto button = card.retryButton(app->pid());
    ASSERT_TRUE(button);
    desktop().click(button->x(), button->y());

    ASSERT_TRUE(service.waitForUploads(2, 60)) << "the retry sent nothing";
    EXPECT_EQ(service.uploads()[1].problem, "") << "the retry sends the same recording";
    EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");
    const auto retried = recordWhere([&](const HistoryRecord& r) { return r.finalText == sentence; });
    ASSERT_TRUE(retried) << "the retry's text is in the history";
    // The retry updates the failed record instead of adding one, which the count of one below
    // confirms.
    EXPECT_EQ(retried->id, failed->id) << "the retry is a new state of the same record";
    EXPECT_EQ(recordCount(), 1u);
    EXPECT_TRUE(audioKept(*retried));
}

TEST_F(FailureRoadTest, NoMicrophoneShowsTheAccessCardAndRecordsNothing)
{
    // A second sound server with no source; the app reaches it only through `PULSE_SERVER`, so it
    // finds no microphone.
    MicrophonelessSoundServer bare;
    ASSERT_TRUE(bare.ready()) << "the second sound server did not start";
    ASSERT_EQ(bare.sources(), "") << "it has no microphone";
    launch(OrvaneApp::cloudSettings(), {{"PULSE_SERVER", bare.address()}});
    // A missing permission opens the guide; the user closes it and goes back to the field.
    const auto guideShown = [this] { return AccessibleUI::topLevel(app->pid(), "Добро пожаловать в Orvane").has_value(); };
    ASSERT_TRUE(test::waitUntil(60, guideShown)) << "the guide did not open for the missing permission";
    // Kept in a variable so the wmctrl process is not stopped before it closes the guide;
    // `launch`'s processes stop when released.
    auto close = E2EDesktop::launch({"wmctrl", "-c", "Добро пожаловать в Orvane"});
    ASSERT_TRUE(test::waitUntil(60, [&] { return !guideShown(); })) << "the guide stayed open";
    ASSERT_TRUE(desktop().focusTarget("line"));

    // Nothing can listen: the key is held while the phrase plays all the same.
    desktop().key(xF6, true);
    ASSERT_TRUE(desktop().speak(phrase->wav));
    desktop().key(xF6, false);

    const OverlayCard card = OverlayCard::error(
        "Нет доступа к микрофону. Подключи микрофон и выбери его входом в настройках звука.", false);
    const bool shown = card.isShownBy(app->pid(), 60);
    screenshot("no-microphone");
    EXPECT_TRUE(shown) << "the microphone card is not on the screen; it differs by " << card.differenceFrom(app->pid());
    // The comparison tells cards apart.
    EXPECT_GT(OverlayCard::error("Сервис не ответил вовремя.", false).differenceFrom(app->pid()), 0.02);

    // Gives a late upload, record or audio file a second to appear before the checks that none
    // did.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(service.uploads().empty());
    EXPECT_EQ(recordCount(), 0u);
    EXPECT_EQ(audioFileCount(), 0u);
    EXPECT_EQ(desktop().focusedText(), "");
    EXPECT_TRUE(app->isRunning());
}

} // namespace
} // namespace orvane::e2e
