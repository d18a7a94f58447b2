// The microphone half of a dictation on the private desktop, without the
// application: the recorder over PulseAudio, through the dictation
// controller's adapter, hears the spoken phrase from the virtual microphone,
// and its take, encoded as the upload is, passes the stand-in service's check.

#include <gtest/gtest.h>

#include <string>

#include "app/wiring/RecorderAdapter.h"
#include "core/common/Clock.h"
#include "core/common/Scheduler.h"
#include "core/engine/WAVEncoder.h"
#include "core/tests/support/TempFolder.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/pulse/PulseAudioDevices.h"
#include "platform/pulse/PulseCapture.h"
#include "platform/pulse/PulseConnection.h"
#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FakeTranscriptionService.h"
#include "tests/e2e/Phrase.h"

namespace orvane::e2e {
namespace {

class RecordingTest : public E2EFixture { };

TEST_F(RecordingTest, TheRecorderHearsThePhraseAsTheServiceExpectsIt)
{
    test::TempFolder folder;
    const auto phrase = Phrase::make("Привет, это проверка диктовки.", folder.path());
    ASSERT_TRUE(phrase);

    auto connection = std::make_shared<pulse::PulseConnection>();
    pulse::PulseCapture capture(connection);
    pulse::PulseAudioDevices devices(connection);
    ManualScheduler timers;
    AudioRecorder recorder(capture, devices, timers);
    RecorderAdapter adapter(recorder);

    // Held as a user holds the key: pressed just before speaking, released
    // once the phrase has been played.
    adapter.start(std::nullopt, {}, SystemClock().uptime());
    ASSERT_TRUE(desktop().speak(phrase->wav));
    const AudioClip clip = adapter.stop();

    const auto bytes = WAVEncoder::encode(clip);
    const auto wav = WavFacts::read(std::string(bytes.begin(), bytes.end()));
    // The take runs from the press to the release around the player, whose
    // start-up grows on a busy machine: it must hold the whole phrase, and
    // at most a second more.
    EXPECT_EQ(FakeTranscriptionService::check(wav, 0), "");
    ASSERT_TRUE(wav);
    EXPECT_GE(wav->seconds, 0.9 * phrase->seconds);
    EXPECT_LE(wav->seconds, phrase->seconds + 1.0);
    RecordProperty("take_seconds", std::to_string(wav ? wav->seconds : 0));
    RecordProperty("phrase_seconds", std::to_string(phrase->seconds));
    EXPECT_GT(adapter.peakAndSilence().peak, 0.05f) << "the phrase was heard";
}

} // namespace
} // namespace orvane::e2e
