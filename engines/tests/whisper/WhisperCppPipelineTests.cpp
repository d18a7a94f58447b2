/*
 * Runs WhisperCppPipeline on the tiny models that the tests write themselves. On the random model,
 * it covers tokenizing, language detection with a prompt, a given language and cancellation. On
 * the scripted model, under the engine's own decode settings, it checks that every clip and
 * language choice yields exactly one segment holding the script's word.
 */
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"
#include "engines/tests/whisper/TinyWhisperModel.h"
#include "engines/whisper/WhisperCppPipeline.h"

namespace orvane {
namespace {

// A 220 Hz sine at amplitude 0.2, sampled at 16 kHz: 1.0 s gives 16000 samples.
std::vector<float> tone(double seconds)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.2f * static_cast<float>(std::sin(2 * M_PI * 220.0 * static_cast<double>(i) / 16000.0));
    return samples;
}

TEST(WhisperCppPipeline, TheTinyModelRunsTheRealLoadPromptAndDecodePaths)
{
    test::TempFolder temp;
    const auto model = temp / "ggml-tiny-test.bin";
    test::writeTinyWhisperModel(model);
    // No fallback decodes and short segments: a random model never stops on its own.
    auto pipeline = WhisperCppPipeline::load(model, {0.0f, 8, 2});
    ASSERT_NE(pipeline, nullptr);

    const auto tokens = pipeline->tokenize(" hi");
    ASSERT_TRUE(tokens.has_value());
    // The tiny model's vocabulary has one token per byte, so the three bytes of " hi" give three
    // tokens.
    EXPECT_EQ(tokens->size(), 3u); // byte tokens
    // 50257 is the end-of-text id, the first special token of a multilingual vocabulary.
    EXPECT_EQ(pipeline->firstSpecialToken(), 50257);

    WhisperDecodeOptions detect;
    detect.detectLanguage = true;
    detect.promptTokens = tokens;
    // The random model's text is gibberish, so only the presence of a detected language is
    // checked.
    const auto detected = pipeline->transcribe(tone(1.0), detect, {});
    for (const auto& segment : detected)
        EXPECT_TRUE(segment.language.has_value());

    WhisperDecodeOptions russian;
    russian.language = "ru";
    const auto segments = pipeline->transcribe(tone(1.0), russian, {});
    for (const auto& segment : segments)
        EXPECT_EQ(segment.language, "ru");

    // A token stopped before the call must make transcribe throw instead of decoding.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(pipeline->transcribe(tone(1.0), russian, stop.get_token()), OrvaneError);
}

TEST(WhisperCppPipeline, TheScriptedTinyModelAnswersItsWordUnderTheEnginesOwnDecodeSettings)
{
    test::TempFolder temp;
    const auto model = temp / "ggml-scripted.bin";
    test::writeScriptedTinyWhisperModel(model);
    // The engine's limits: fallback decodes, no token limit. Only a decode that
    // ends with the script's last token answers exactly its word.
    auto pipeline = WhisperCppPipeline::load(model);
    ASSERT_NE(pipeline, nullptr);
    // The script decodes a space token before the word's letters, so the segment text starts with
    // a space.
    const std::string expected = std::string(" ") + test::tinyWhisperText;

    struct Case {
        const char* name;
        WhisperDecodeOptions options;
        std::string language;
    };
    WhisperDecodeOptions detect;
    detect.detectLanguage = true;
    detect.promptTokens = pipeline->tokenize(" Hello, world. How are you?");
    WhisperDecodeOptions russian;
    russian.language = "ru";
    // Two option sets times two clips (1 s of tone, 3 s of silence) make four decodes; the script
    // ignores the audio and maps the start of transcript to "en", so detection reports en while a
    // given language is echoed.
    for (const auto& c : {Case{"detected", detect, "en"}, Case{"given", russian, "ru"}}) {
        for (const auto& clip : {tone(1.0), std::vector<float>(16000 * 3, 0.0f)}) {
            const auto segments = pipeline->transcribe(clip, c.options, {});
            ASSERT_EQ(segments.size(), 1u) << c.name;
            EXPECT_EQ(segments[0].text, expected) << c.name;
            EXPECT_EQ(segments[0].language, c.language) << c.name;
        }
    }
}

} // namespace
} // namespace orvane
