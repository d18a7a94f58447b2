// The acceptance test's on-device road: the same dictation through the
// application binary with the Whisper engine on the scripted tiny model; the
// runtime, the history and the insertion are the real ones.

#include <gtest/gtest.h>

#include "core/engine/EngineID.h"
#include "tests/e2e/DictationFixture.h"

namespace orvane::e2e {
namespace {

using OnDeviceTest = DictationFixture;

TEST_F(OnDeviceTest, WhisperRunsToTheEnd)
{
    installScriptedWhisper();
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.recognition.activeEngineID = std::string(EngineID::whisperSmall);
    settings.recognition.useVAD = false;
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings);

    desktop().key(xF6, true);
    ASSERT_TRUE(recorderListens());
    speakAndRest();
    // The model loads when the key goes down; on a busy machine that can take
    // longer than the phrase, and a release before it is ready lets a stand-in
    // engine answer: the key is held until the model is ready.
    EXPECT_TRUE(app->logShows("Модель local.whisper.small готова к работе", 60));
    desktop().key(xF6, false);

    const auto record = recordWhere([](const HistoryRecord& r) { return r.engineID == EngineID::whisperSmall; }, 90);
    ASSERT_TRUE(record) << "no record names the on-device engine\n" << OrvaneApp::logText();
    EXPECT_TRUE(isScriptedWord(record->rawText)) << record->rawText;
    EXPECT_TRUE(fieldShows(record->finalText)) << desktop().focusedText().value_or("(unreadable)");
    EXPECT_TRUE(audioKept(*record));
    EXPECT_TRUE(service.uploads().empty()) << "nothing goes to the cloud";
}

} // namespace
} // namespace orvane::e2e
