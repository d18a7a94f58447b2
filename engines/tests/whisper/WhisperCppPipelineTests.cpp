#include <chrono>
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "core/common/OrvaneError.h"
#include "core/tests/support/TempFolder.h"
#include "engines/tests/whisper/TinyWhisperModel.h"
#include "engines/whisper/WhisperCppPipeline.h"

namespace orvane {
namespace {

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
    EXPECT_EQ(tokens->size(), 3u); // byte tokens
    EXPECT_EQ(pipeline->firstSpecialToken(), 50257);

    WhisperDecodeOptions detect;
    detect.detectLanguage = true;
    detect.promptTokens = tokens;
    const auto detected = pipeline->transcribe(tone(1.0), detect, {});
    for (const auto& segment : detected)
        EXPECT_TRUE(segment.language.has_value());

    WhisperDecodeOptions russian;
    russian.language = "ru";
    const auto segments = pipeline->transcribe(tone(1.0), russian, {});
    for (const auto& segment : segments)
        EXPECT_EQ(segment.language, "ru");

    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(pipeline->transcribe(tone(1.0), russian, stop.get_token()), OrvaneError);
}

TEST(WhisperCppPipeline, TheScriptedModelSaysItsWordsAndEndsWhateverThePrompt)
{
    test::TempFolder temp;
    const auto model = temp / "ggml-scripted-test.bin";
    test::writeScriptedWhisperModel(model, {"Тихо", " сказано", " здесь"});
    // The engine's own limits: temperature fallback on, long segments.
    auto pipeline = WhisperCppPipeline::load(model, {0.2f, 0, 2});
    ASSERT_NE(pipeline, nullptr);

    struct Case {
        const char* name;
        WhisperDecodeOptions options;
    };
    WhisperDecodeOptions prompted;
    prompted.language = "ru";
    prompted.promptTokens = pipeline->tokenize(" Привет, как дела?");
    WhisperDecodeOptions detect;
    detect.detectLanguage = true;
    WhisperDecodeOptions russian;
    russian.language = "ru";
    const Case cases[] = {{"a language", russian}, {"a prompt", prompted}, {"language detection", detect}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto began = std::chrono::steady_clock::now();
        const auto segments = pipeline->transcribe(tone(3.0), c.options, {});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        ASSERT_EQ(segments.size(), 1u);
        EXPECT_EQ(segments[0].text, "Тихо сказано здесь");
        EXPECT_LT(took.count(), 5.0);
    }
    EXPECT_THROW(
        test::writeScriptedWhisperModel(temp / "six.bin", {"a", "b", "c", "d", "e", "f"}), std::invalid_argument);
}

} // namespace
} // namespace orvane
