#include "tests/e2e/DictationFixture.h"

#include <cctype>
#include <cstdio>
#include <chrono>
#include <thread>

#include "core/common/XdgPaths.h"
#include "core/engine/EngineID.h"
#include "engines/models/ModelFolder.h"
#include "engines/models/WhisperModels.h"
#include "engines/tests/whisper/TinyWhisperModel.h"
#include "platform/input/AppIDs.h"
#include "platform/x11/X11ActiveApplication.h"

namespace orvane::e2e {

namespace fs = std::filesystem;

void DictationFixture::SetUpTestSuite()
{
    E2EFixture::SetUpTestSuite();
    // `folder` works as a done flag, so a later suite keeps the phrase already made; nothing is
    // made while the desktop has not started.
    if (!started() || folder)
        return;
    folder = std::make_unique<test::TempFolder>();
    phrase = Phrase::make("Привет, это проверка диктовки.", folder->path());
}

void DictationFixture::SetUp()
{
    E2EFixture::SetUp();
    ASSERT_TRUE(phrase) << "espeak-ng or sox failed";
    desktop().tellTarget("clear");
    ASSERT_TRUE(desktop().waitForTargetLine("cleared", 60));
    ASSERT_TRUE(desktop().focusTarget("line"));
    service.expectSeconds(phrase->seconds);
}

void DictationFixture::TearDown()
{
    if (app) {
        app->stop();
        // Both are read after `stop`, so the key check covers everything the run wrote.
        const std::string log = OrvaneApp::logText() + app->standardError();
        EXPECT_EQ(log.find(E2EDesktop::apiKey), std::string::npos) << "the API key is in the log";
        if (HasFailure())
            std::fprintf(stderr, "=== the application's log since its launch ===\n%s\n=== standard error ===\n%s\n",
                app->log().c_str(), app->standardError().c_str());
        app.reset();
    }
    // Every road starts from an empty history and no installed model.
    std::error_code error;
    // The `error_code` form keeps a missing folder from throwing here.
    fs::remove_all(XdgPaths::supportFolder(), error);
}

void DictationFixture::launch(const AppSettings& settings, const OrvaneApp::Environment& environment)
{
    OrvaneApp::writeSettings(settings);
    app = std::make_unique<OrvaneApp>(ORVANE_APP, service.baseURL(), environment);
    ASSERT_TRUE(app->waitUntilReady(desktop().display(), xF6, 90))
        << "the application did not take its hotkey; it " << (app->isRunning() ? "runs" : "ended") << "\nlog:\n"
        << app->log() << "\nstandard error:\n"
        << app->standardError();
}

void DictationFixture::holdAndSpeak()
{
    desktop().key(xF6, true);
    ASSERT_TRUE(recorderListens());
    speakAndRest();
    desktop().key(xF6, false);
}

void DictationFixture::speakAndRest()
{
    ASSERT_TRUE(desktop().speak(phrase->wav));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void DictationFixture::stopHoldingThroughTheAnswer(std::size_t round)
{
    desktop().key(xF6, true);
    // F6 stays down while waiting; the extra two seconds for a stored record are only spent when
    // an upload came.
    const bool uploaded = service.waitForUploads(round, 60);
    if (uploaded)
        test::waitUntil(2, [&] { return recordCount() >= round; });
    desktop().key(xF6, false);
    // The assertion comes after the key is up, so a failure never returns with F6 still held.
    ASSERT_TRUE(uploaded) << "nothing was uploaded";
}

std::future<bool> DictationFixture::speakLater()
{
    // The lambda captures `this`, so the future has to be collected before the fixture is torn
    // down.
    return std::async(std::launch::async, [this] { return desktop().speak(phrase->wav); });
}

bool DictationFixture::fieldShows(const std::string& text, double seconds)
{
    // `focusedText` yields an optional, which never equals the text while the field is unreadable.
    return test::waitUntil(seconds, [&] { return desktop().focusedText() == text; });
}

void DictationFixture::screenshot(const std::string& name)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    EXPECT_TRUE(
        desktop().screenshot(fs::path(ORVANE_ARTEFACTS_DIR) / (std::string(info->name()) + "-" + name + ".png")));
}

std::optional<HistoryRecord> DictationFixture::recordWhere(
    const std::function<bool(const HistoryRecord&)>& wanted, double seconds)
{
    std::optional<HistoryRecord> found;
    // The result of `waitUntil` is ignored: when time runs out, `found` stays empty. The first
    // match in the order `history()` gives is taken.
    test::waitUntil(seconds, [&] {
        for (const HistoryRecord& record : OrvaneApp::history())
            if (wanted(record)) {
                found = record;
                return true;
            }
        return false;
    });
    return found;
}

std::optional<HistoryRecord> DictationFixture::recordOfTheSentence(double seconds)
{
    return recordWhere(
        [](const HistoryRecord& record) {
            return record.finalText.find(sentence) != std::string::npos
                || record.rawText.find(sentence) != std::string::npos;
        },
        seconds);
}

bool DictationFixture::audioKept(const HistoryRecord& record)
{
    // False when the record names no audio file.
    return record.audioFile && fs::is_regular_file(OrvaneApp::historyFolder() / "Sessions" / *record.audioFile);
}

std::size_t DictationFixture::recordCount()
{
    return OrvaneApp::history().size();
}

std::size_t DictationFixture::audioFileCount()
{
    std::error_code error;
    std::size_t count = 0;
    // Counts `.wav` files at any depth under the data home; the `error_code` forms keep an
    // unreadable folder from throwing.
    for (auto it = fs::recursive_directory_iterator(XdgPaths::dataHome(), error);
         it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->path().extension() == ".wav")
            ++count;
    return count;
}

void DictationFixture::expectOneGoodUpload()
{
    ASSERT_TRUE(service.waitForUploads(1, 60)) << "nothing was uploaded";
    const auto uploads = service.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].problem, "");
    EXPECT_EQ(uploads[0].authorization, std::string("Bearer ") + E2EDesktop::apiKey);
}

std::vector<std::string> DictationFixture::keysSeen()
{
    std::vector<std::string> keys;
    for (const std::string& line : desktop().targetLines())
        if (line.starts_with("key "))
            keys.push_back(line);
    return keys;
}

void DictationFixture::installScriptedWhisper()
{
    const std::string variant = WhisperModels::variant(EngineID::whisperSmall);
    const fs::path modelFolder = WhisperModels::modelFolder(variant);
    const std::string file = *WhisperModels::ggmlFile(variant);
    fs::create_directories(modelFolder);
    test::writeScriptedTinyWhisperModel(modelFolder / file);
    // The record holds the file's name, byte size and SHA-256, taken from the file just written.
    ModelFolder::writeRecord(modelFolder,
        {{file, static_cast<std::int64_t>(fs::file_size(modelFolder / file)),
            ModelFolder::sha256(modelFolder / file)}});
}

bool DictationFixture::isScriptedWord(const std::string& text)
{
    std::string lower;
    // Spaces and dots are dropped and each byte is lowered on its own, so "Hello. " becomes
    // "hello"; only ASCII letters change case.
    for (char c : text)
        if (c != ' ' && c != '.')
            lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower == test::tinyWhisperText;
}

std::string DictationFixture::targetAppID()
{
    X11ActiveApplication windows;
    const auto frontmost = windows.frontmost();
    // Empty when there is no frontmost window or it has no stored identifier.
    return frontmost ? AppIDs::storedID(*frontmost).value_or("") : "";
}

} // namespace orvane::e2e
