// The acceptance test: real dictations through the application binary on the
// private desktop, one test per road. The application is started fresh for
// each test with that road's settings and stopped by process id after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "core/engine/EngineID.h"
#include "core/tests/support/TempFolder.h"
#include "engines/models/ModelFolder.h"
#include "engines/models/WhisperModels.h"
#include "engines/tests/whisper/TinyWhisperModel.h"
#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FakeTranscriptionService.h"
#include "tests/e2e/OrvaneApp.h"
#include "tests/e2e/Phrase.h"

#ifdef ORVANE_APP

namespace orvane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr unsigned xF6 = 72;
const std::string sentence = "Проверка связи: диктовка дошла до поля.";

class DictationTest : public E2EFixture {
protected:
    static void SetUpTestSuite()
    {
        E2EFixture::SetUpTestSuite();
        if (!started())
            return;
        folder = new test::TempFolder;
        phrase = Phrase::make("Привет, это проверка диктовки.", folder->path());
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override
    {
        E2EFixture::SetUp();
        ASSERT_TRUE(phrase) << "espeak-ng or sox failed";
        desktop().tellTarget("clear");
        ASSERT_TRUE(desktop().waitForTargetLine("cleared", 5));
        ASSERT_TRUE(desktop().focusTarget("line"));
        service.expectSeconds(phrase->seconds);
    }
    void TearDown() override
    {
        if (app) {
            app->stop();
            const std::string log = OrvaneApp::logText() + app->standardError();
            if (HasFailure())
                std::fprintf(stderr, "=== LOG ===\n%s\n=== END ===\n", log.c_str());
            EXPECT_EQ(log.find(E2EDesktop::apiKey), std::string::npos) << "the API key is in the log";
            app.reset();
        }
    }

    // Starts the application with these settings and waits until it holds F6.
    void launch(const AppSettings& settings)
    {
        OrvaneApp::writeSettings(settings);
        app = std::make_unique<OrvaneApp>(ORVANE_APP, service.baseURL());
        ASSERT_TRUE(app->waitUntilReady(desktop().display(), xF6, 30)) << "the application did not take its hotkey\n"
                                                                       << app->standardError();
        // The hotkey is taken early in the launch, and the rest of the
        // start-up keeps the main thread busy for a while (0.3–0.7 s here
        // with sanitizers): a press then starts the recording that much
        // later and the phrase, spoken at once, loses its beginning.
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }

    // Says the phrase into the microphone on a thread of its own.
    std::future<bool> speakLater()
    {
        return std::async(std::launch::async, [this] { return desktop().speak(phrase->wav); });
    }

    // Waits until the focused field holds the text.
    bool fieldShows(const std::string& text, double seconds = 15)
    {
        return test::waitUntil(seconds, [&] { return desktop().focusedText() == text; });
    }

    void screenshot(const std::string& name)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        EXPECT_TRUE(
            desktop().screenshot(fs::path(ORVANE_ARTEFACTS_DIR) / (std::string(info->name()) + "-" + name + ".png")));
    }

    // The newest record once one holds the sentence, with its audio file.
    std::optional<HistoryRecord> recordOfTheSentence(double seconds = 10)
    {
        std::optional<HistoryRecord> found;
        test::waitUntil(seconds, [&] {
            for (const HistoryRecord& record : OrvaneApp::history())
                if (record.finalText.find(sentence) != std::string::npos
                    || record.rawText.find(sentence) != std::string::npos) {
                    found = record;
                    return true;
                }
            return false;
        });
        return found;
    }

    void expectOneGoodUpload()
    {
        ASSERT_TRUE(service.waitForUploads(1, 15)) << "nothing was uploaded";
        const auto uploads = service.uploads();
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].problem, "");
        EXPECT_EQ(uploads[0].authorization, std::string("Bearer ") + E2EDesktop::apiKey);
    }

    static inline test::TempFolder* folder = nullptr;
    static inline std::optional<Phrase> phrase;
    FakeTranscriptionService service{sentence};
    std::unique_ptr<OrvaneApp> app;
};

TEST_F(DictationTest, HoldF6SpeakRelease)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);

    service.holdAnswers();
    desktop().key(xF6, true);
    auto spoken = speakLater();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    screenshot("recording");
    ASSERT_TRUE(spoken.get());
    desktop().key(xF6, false);

    ASSERT_TRUE(service.waitForUploads(1, 15)) << app->standardError();
    screenshot("transcribing");
    service.releaseAnswers();
    expectOneGoodUpload();
    EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");
    screenshot("done");

    const auto record = recordOfTheSentence();
    ASSERT_TRUE(record) << "no history record holds the sentence";
    EXPECT_EQ(record->engineID, EngineID::openAI);
    ASSERT_TRUE(record->audioFile);
    const fs::path audio = OrvaneApp::historyFolder() / "Sessions" / *record->audioFile;
    EXPECT_TRUE(fs::exists(audio)) << audio;
}

TEST_F(DictationTest, TapStartsAndASecondTapStops)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);

    desktop().key(xF6, true);
    desktop().key(xF6, false);
    ASSERT_TRUE(desktop().speak(phrase->wav));
    desktop().key(xF6, true);
    desktop().key(xF6, false);

    expectOneGoodUpload();
    EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");
}

TEST_F(DictationTest, ToggleLinkStartsAndStops)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);

    EXPECT_EQ(app->runAgain({"orvane://record"}), 0);
    ASSERT_TRUE(desktop().speak(phrase->wav));
    EXPECT_EQ(app->runAgain({"orvane://record"}), 0);

    expectOneGoodUpload();
    EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");
}

TEST_F(DictationTest, PasteRoadRestoresTheUsersClipboard)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::paste;
    settings.insertion.restoreClipboard = true;
    launch(settings);
    desktop().setClipboard("копия пользователя");

    desktop().key(xF6, true);
    ASSERT_TRUE(desktop().speak(phrase->wav));
    desktop().key(xF6, false);

    expectOneGoodUpload();
    EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");
    EXPECT_TRUE(test::waitUntil(5, [&] { return desktop().clipboard() == "копия пользователя"; }))
        << desktop().clipboard().value_or("(empty)");
}

TEST_F(DictationTest, OnDeviceWhisperRunsToTheEnd)
{
    // The tiny random-weight model stands in for the real download: the real
    // load, decode and history roads run; its text is whatever it makes.
    const std::string variant = WhisperModels::variant(EngineID::whisperSmall);
    const fs::path modelFolder = WhisperModels::modelFolder(variant);
    const std::string file = *WhisperModels::ggmlFile(variant);
    fs::create_directories(modelFolder);
    test::writeTinyWhisperModel(modelFolder / file);
    ModelFolder::writeRecord(modelFolder,
        {{file, static_cast<std::int64_t>(fs::file_size(modelFolder / file)),
            ModelFolder::sha256(modelFolder / file)}});

    AppSettings settings = OrvaneApp::cloudSettings();
    settings.recognition.activeEngineID = std::string(EngineID::whisperSmall);
    settings.recognition.useVAD = false;
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);

    desktop().key(xF6, true);
    ASSERT_TRUE(desktop().speak(phrase->wav));
    desktop().key(xF6, false);

    std::optional<HistoryRecord> record;
    test::waitUntil(60, [&] {
        for (const HistoryRecord& r : OrvaneApp::history())
            if (r.engineID == EngineID::whisperSmall) {
                record = r;
                return true;
            }
        return false;
    });
    ASSERT_TRUE(record) << "no record names the on-device engine\n" << OrvaneApp::logText();
    EXPECT_TRUE(service.uploads().empty()) << "nothing goes to the cloud";
    fs::remove_all(WhisperModels::baseFolder());
}

TEST_F(DictationTest, ServerErrorKeepsTheRecordAndItsAudio)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);
    service.answer(FakeTranscriptionService::Answer::serverError);

    desktop().key(xF6, true);
    ASSERT_TRUE(desktop().speak(phrase->wav));
    desktop().key(xF6, false);

    ASSERT_TRUE(service.waitForUploads(1, 15));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    screenshot("error");
    EXPECT_EQ(desktop().focusedText(), "") << "nothing is inserted on a failure";
    bool kept = test::waitUntil(10, [] {
        const auto records = OrvaneApp::history();
        return !records.empty() && records.front().audioFile
            && fs::exists(OrvaneApp::historyFolder() / "Sessions" / *records.front().audioFile);
    });
    EXPECT_TRUE(kept) << "the failed dictation's record and audio are kept for a retry";
}

TEST_F(DictationTest, PasswordFieldGetsACopyMarkedTransient)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    launch(settings);
    ASSERT_TRUE(desktop().focusTarget("password"));

    desktop().key(xF6, true);
    ASSERT_TRUE(desktop().speak(phrase->wav));
    desktop().key(xF6, false);

    expectOneGoodUpload();
    EXPECT_TRUE(test::waitUntil(10, [&] { return desktop().clipboard() == sentence; }))
        << desktop().clipboard().value_or("(empty)");
    const auto targets = desktop().clipboardTargets();
    EXPECT_NE(std::find(targets.begin(), targets.end(), "x-kde-passwordManagerHint"), targets.end());
    const auto& lines = desktop().targetLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const std::string& l) { return l.starts_with("text password") && l != "text password "; }),
        0)
        << "nothing is pasted into a password field";
}

} // namespace
} // namespace orvane::e2e

#endif
