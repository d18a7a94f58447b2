// The test's own pieces: the stand-in service's checks of an upload, and the
// private desktop with every part the application needs.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>

#include "core/tests/support/TempFolder.h"
#include "engines/services/KeychainStore.h"
#include "platform/secret/LibsecretStore.h"
#include "tests/e2e/AccessibleTree.h"
#include "tests/e2e/AccessibleUI.h"
#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FakeTranscriptionService.h"
#include "tests/e2e/Phrase.h"

namespace orvane::e2e {
namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new E2EEnvironment);

// A PCM WAV in the given format: a tone at `level` (0 to 1), or silence at 0.
std::string wav(int rate, int channels, double seconds, double level = 0.5)
{
    const auto frames = static_cast<std::uint32_t>(rate * seconds);
    const std::uint32_t data = frames * static_cast<std::uint32_t>(channels) * 2;
    std::string bytes;
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    put(36 + data, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * channels * 2), 4);
    put(static_cast<std::uint32_t>(channels * 2), 2);
    put(16, 2);
    bytes += "data";
    put(data, 4);
    // A square wave: every sample at the level, the sign turning every 8.
    const auto amplitude = static_cast<std::int16_t>(level * 32767);
    for (std::uint32_t i = 0; i < frames * static_cast<std::uint32_t>(channels); ++i)
        put(static_cast<std::uint16_t>((i / 8) % 2 ? -amplitude : amplitude), 2);
    return bytes;
}

TEST(FakeTranscriptionService, AcceptsOnlyThePhraseAs16kHzMono)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"the phrase", wav(16000, 1, 2.0), true},
        {"9 % longer", wav(16000, 1, 2.18), true},
        {"9 % shorter", wav(16000, 1, 1.82), true},
        {"quiet but heard", wav(16000, 1, 2.0, 0.02), true},
        {"12 % longer", wav(16000, 1, 2.24), false},
        {"half of it", wav(16000, 1, 1.0), false},
        {"48 kHz", wav(48000, 1, 2.0), false},
        {"stereo", wav(16000, 2, 2.0), false},
        {"not a WAV", "hello", false},
        {"a header cut short", wav(16000, 1, 2.0).substr(0, 30), false},
        {"digital silence", wav(16000, 1, 2.0, 0), false},
        {"a hiss below the silence level", wav(16000, 1, 2.0, 0.005), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = FakeTranscriptionService::check(WavFacts::read(c.bytes), 2.0);
        EXPECT_EQ(problem.empty(), c.accepted) << problem;
    }
    EXPECT_EQ(WavFacts::read(wav(16000, 1, 0.5)), (WavFacts{16000, 1, 16, 0.5, 16383 / 32768.0}));
    EXPECT_EQ(WavFacts::read(wav(16000, 1, 0.5, 0))->peak, 0);
}

class HarnessTest : public E2EFixture { };

TEST_F(HarnessTest, TheDesktopHasEveryPartTheApplicationNeeds)
{
    // The target's field is focused and readable over the accessibility bus.
    ASSERT_TRUE(desktop().focusTarget("line"));
    EXPECT_EQ(desktop().focusedText(), "");

    // A key pressed through XTest reaches it (Qt's F6 is 0x01000035).
    desktop().key(72, true);
    desktop().key(72, false);
    EXPECT_TRUE(desktop().waitForTargetLine("key 16777269 0", 60));

    // The API key is in the unlocked keyring, where the application reads it.
    LibsecretStore keyring(5.0);
    EXPECT_EQ(KeychainStore(keyring).get("openai"), E2EDesktop::apiKey);

    // The virtual microphone is the default input.
    EXPECT_EQ(test::PulseServer::pactl({"get-default-source"}), "mic\n");

    // The clipboard works for the user's copies.
    desktop().setClipboard("копия пользователя");
    EXPECT_EQ(desktop().clipboard(), "копия пользователя");
}

// A loaded machine starves an application for seconds (a press that builds
// a page answers only when the page is built): a screen reader's question
// waits for the answer instead of failing. The target is stopped for five
// seconds while its field is looked for and focused, after the application's
// own accessibility code in this process has set its short limit (as the
// reading of a field does in every dictation test).
TEST_F(HarnessTest, AScreenReadersCallsWaitForABusyApplication)
{
    ASSERT_TRUE(desktop().focusTarget("edit"));
    ASSERT_TRUE(desktop().focusedText().has_value());
    const pid_t target = desktop().targetPid();
    ASSERT_EQ(::kill(target, SIGSTOP), 0);
    std::thread resume([target] {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        ::kill(target, SIGCONT);
    });
    const bool focused = AccessibleTree::focus(target, "text", "line");
    resume.join();
    EXPECT_TRUE(focused) << "the call gave up while the target was busy";
    EXPECT_TRUE(test::waitUntil(60, [&] {
        const auto line = AccessibleUI::waitFor(target, "line", "text", 0);
        return line && line->isFocused();
    })) << "the line field did not take the focus";
}

// Run on the desktop, whose HOME and XDG folders keep espeak-ng's files.
TEST_F(HarnessTest, ThePhraseIsSpokenAs16kHzMonoOfARealLength)
{
    test::TempFolder folder;
    const auto phrase = Phrase::make("Проверка диктовки на виртуальном микрофоне", folder.path());
    ASSERT_TRUE(phrase);
    EXPECT_GT(phrase->seconds, 1.5);
    EXPECT_LT(phrase->seconds, 6.0);
}

} // namespace
} // namespace orvane::e2e
