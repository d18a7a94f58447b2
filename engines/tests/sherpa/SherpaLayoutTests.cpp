// Proves our declarations of sherpa-onnx's C structs against the library
// itself: every field gets a sentinel, the library prints the configuration it
// read (debug = 1), and each sentinel must come back under its own name. A
// field out of place shows as another field's sentinel or as garbage.

#include "engines/sherpa/SherpaOnnxApi.h"
#include "engines/sherpa/SherpaVoiceDetector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Runs `call` with standard error going to a temporary file, and gives what the
// call wrote there.
std::string capturedStderr(const std::function<void()>& call)
{
    // Flush first so that output already buffered for stderr reaches the real stream and is not
    // counted as the call's output.
    std::fflush(stderr);
    FILE* sink = std::tmpfile();
    EXPECT_NE(sink, nullptr);
    // A duplicate of descriptor 2 keeps the original standard error, so it can be put back after
    // the call.
    const int saved = dup(2);
    // Redirecting descriptor 2 itself catches every write to standard error, whichever buffering
    // layer sits above it.
    dup2(fileno(sink), 2);
    call();
    // Flush again before restoring, or output the call left buffered would go to the terminal
    // instead of the sink.
    std::fflush(stderr);
    dup2(saved, 2);
    // The duplicate is closed once it has been restored, so each capture leaves no spare
    // descriptor open.
    close(saved);
    std::string text;
    // After writing, the file position is at the end; reading must start from the beginning.
    std::rewind(sink);
    char buffer[4096];
    size_t n = 0;
    // Read in 4096-byte pieces until fread returns 0, which handles output of any length.
    while ((n = std::fread(buffer, 1, sizeof buffer, sink)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(sink);
    return text;
}

using Expectation = std::pair<std::string, std::string>; // printed key=value, what it names

// Each expectation is a substring search anywhere in the output, not in order; the message names
// the field whose sentinel is missing.
void expectPrinted(const std::string& printed, const std::vector<Expectation>& expected)
{
    // On empty output the assertion leaves this helper, so one failure is reported instead of one
    // per field.
    ASSERT_FALSE(printed.empty()) << "the library printed no configuration";
    for (const auto& [text, field] : expected) {
        EXPECT_NE(printed.find(text), std::string::npos) << field << ": expected " << text << " in\n" << printed;
    }
}

// Fixed byte sizes catch a field added to or dropped from our declarations; checking the runtime
// version ties these sizes to the library actually loaded.
TEST(SherpaLayout, SizesAreThoseOfRelease1_13_4)
{
    EXPECT_EQ(sizeof(SherpaOnnxVadModelConfig), 88u);
    EXPECT_EQ(sizeof(SherpaOnnxOfflineModelConfig), 504u);
    EXPECT_EQ(sizeof(SherpaOnnxOfflineRecognizerConfig), 608u);
    EXPECT_EQ(orvane::sherpa::runtimeVersion(), "1.13.4");
}

TEST(SherpaLayout, VadConfigurationIsReadFieldByField)
{
    // Value-initialised with {}, so every field not set below is zero or null.
    SherpaOnnxVadModelConfig c{};
    c.silero_vad.model = "/nonexistent/silero.model";
    // Float sentinels are sums of powers of two (0.375 = 1/4 + 1/8), so they are exact as floats
    // and print without rounding, for example "threshold=0.375".
    c.silero_vad.threshold = 0.375f;
    c.silero_vad.min_silence_duration = 1.625f;
    c.silero_vad.min_speech_duration = 0.8125f;
    // The silero and ten sections print the same keys, so each sentinel differs between them (1536
    // and 768 here); a section read from the wrong offset then shows the other's value.
    c.silero_vad.window_size = 1536;
    c.silero_vad.max_speech_duration = 12.5f;
    c.sample_rate = 16000;
    c.num_threads = 3;
    c.provider = "cpu";
    c.debug = 1;
    c.ten_vad.model = "/nonexistent/ten.model";
    c.ten_vad.threshold = 0.625f;
    c.ten_vad.min_silence_duration = 2.375f;
    c.ten_vad.min_speech_duration = 0.4375f;
    c.ten_vad.window_size = 768;
    c.ten_vad.max_speech_duration = 7.5f;

    const SherpaOnnxVoiceActivityDetector* vad = nullptr;
    // The library prints the configuration it read before it fails to load the model, so the
    // printout is captured even though creation fails.
    const std::string printed = capturedStderr([&] { vad = SherpaOnnxCreateVoiceActivityDetector(&c, 30.0f); });
    // A null detector is expected, because the model files do not exist.
    EXPECT_EQ(vad, nullptr) << "the sentinel model paths do not exist";
    expectPrinted(printed,
        {
            {"model=\"/nonexistent/silero.model\"", "silero_vad.model"},
            {"threshold=0.375", "silero_vad.threshold"},
            {"min_silence_duration=1.625", "silero_vad.min_silence_duration"},
            {"min_speech_duration=0.8125", "silero_vad.min_speech_duration"},
            {"window_size=1536", "silero_vad.window_size"},
            {"max_speech_duration=12.5", "silero_vad.max_speech_duration"},
            {"model=\"/nonexistent/ten.model\"", "ten_vad.model"},
            {"threshold=0.625", "ten_vad.threshold"},
            {"min_silence_duration=2.375", "ten_vad.min_silence_duration"},
            {"min_speech_duration=0.4375", "ten_vad.min_speech_duration"},
            {"window_size=768", "ten_vad.window_size"},
            {"max_speech_duration=7.5", "ten_vad.max_speech_duration"},
            {"sample_rate=16000", "sample_rate"},
            {"num_threads=3", "num_threads"},
            {"provider=\"cpu\"", "provider"},
        });
}

TEST(SherpaLayout, OfflineRecognizerConfigurationIsReadFieldByField)
{
    SherpaOnnxOfflineRecognizerConfig c{};
    // Brace initialisation fills fields in declared order, so the brace lists here also test that
    // order: swapped declarations would swap the printed values.
    c.feat_config = {16000, 96};
    auto& m = c.model_config;
    m.transducer = {"t.encoder", "t.decoder", "t.joiner"};
    m.paraformer.model = "paraformer.model";
    m.nemo_ctc.model = "nemo_ctc.model";
    // 1 and 0 print as True and False for the two timestamp flags; different values keep a swap
    // between them visible.
    m.whisper = {"w.encoder", "w.decoder", "w.language", "w.task", 1234, 1, 0};
    m.tdnn.model = "tdnn.model";
    m.tokens = "m.tokens";
    m.num_threads = 7;
    m.debug = 1;
    m.provider = "m.provider";
    m.model_type = "m.model_type";
    m.modeling_unit = "m.modeling_unit";
    m.bpe_vocab = "m.bpe_vocab";
    m.telespeech_ctc = "m.telespeech_ctc";
    // The trailing 0 is the flag that prints as use_itn=False.
    m.sense_voice = {"sv.model", "sv.language", 0};
    m.moonshine = {"ms.preprocessor", "ms.encoder", "ms.uncached", "ms.cached", "ms.merged"};
    m.fire_red_asr = {"fr.encoder", "fr.decoder"};
    m.dolphin.model = "dolphin.model";
    m.zipformer_ctc.model = "zipformer_ctc.model";
    m.canary = {"c.encoder", "c.decoder", "c.src", "c.tgt", 1};
    m.wenet_ctc.model = "wenet_ctc.model";
    m.omnilingual.model = "omnilingual.model";
    m.medasr.model = "medasr.model";
    // Every number differs from its neighbours (4321, 2468, 0.75, 0.875), so no shift between
    // fields goes unseen.
    m.funasr_nano = {"fn.adaptor", "fn.llm", "fn.embedding", "fn.tokenizer", "fn.system", "fn.user", 4321, 0.75f,
        0.875f, 2468, "fn.language", 0, "fn.hotwords"};
    m.fire_red_asr_ctc.model = "fire_red_asr_ctc.model";
    // The library prints hotwords before max_total_len although hotwords is set last here; the
    // expectation follows the printed order, not the order of initialisation.
    m.qwen3_asr = {"q.conv", "q.encoder", "q.decoder", "q.tokenizer", 5151, 6262, 0.625f, 0.3125f, 7373, "q.hotwords"};
    m.cohere_transcribe = {"co.encoder", "co.decoder", "co.language", 1, 0};
    c.lm_config = {"lm.model", 0.5625f};
    c.decoding_method = "d.method";
    c.max_active_paths = 9;
    c.hotwords_file = "d.hotwords_file";
    c.hotwords_score = 2.75f;
    c.rule_fsts = "d.rule_fsts";
    c.rule_fars = "d.rule_fars";
    c.blank_penalty = 1.125f;
    // dict_dir gets a sentinel, but only lexicon and rule_fsts are checked in the printout.
    c.hr = {"hr.dict_dir", "hr.lexicon", "hr.rule_fsts"};

    const SherpaOnnxOfflineRecognizer* recognizer = nullptr;
    // No model files exist at these names, so creation fails, but only after the configuration has
    // been printed.
    const std::string printed = capturedStderr([&] { recognizer = SherpaOnnxCreateOfflineRecognizer(&c); });
    EXPECT_EQ(recognizer, nullptr) << "the sentinel configuration is not a valid one";
    // Many sub-configurations print the same keys (model=, encoder=), so single-field entries rely
    // on unique values; multi-field entries, matched as one string, also confirm the order and
    // separators within a sub-configuration.
    expectPrinted(printed,
        {
            {"sampling_rate=16000", "feat_config.sample_rate"},
            {"feature_dim=96", "feat_config.feature_dim"},
            {"encoder_filename=\"t.encoder\"", "transducer.encoder"},
            {"decoder_filename=\"t.decoder\"", "transducer.decoder"},
            {"joiner_filename=\"t.joiner\"", "transducer.joiner"},
            {"model=\"paraformer.model\"", "paraformer.model"},
            {"model=\"nemo_ctc.model\"", "nemo_ctc.model"},
            {"encoder=\"w.encoder\", decoder=\"w.decoder\", language=\"w.language\", task=\"w.task\", "
             "tail_paddings=1234, enable_token_timestamps=True, enable_segment_timestamps=False",
                "whisper"},
            {"model=\"tdnn.model\"", "tdnn.model"},
            {"tokens=\"m.tokens\"", "tokens"},
            {"num_threads=7", "num_threads"},
            {"debug=True", "debug"},
            {"provider=\"m.provider\"", "provider"},
            {"model_type=\"m.model_type\"", "model_type"},
            {"modeling_unit=\"m.modeling_unit\"", "modeling_unit"},
            {"bpe_vocab=\"m.bpe_vocab\"", "bpe_vocab"},
            {"telespeech_ctc=\"m.telespeech_ctc\"", "telespeech_ctc"},
            {"model=\"sv.model\", language=\"sv.language\", use_itn=False", "sense_voice"},
            {"preprocessor=\"ms.preprocessor\", encoder=\"ms.encoder\", uncached_decoder=\"ms.uncached\", "
             "cached_decoder=\"ms.cached\", merged_decoder=\"ms.merged\"",
                "moonshine"},
            {"encoder=\"fr.encoder\", decoder=\"fr.decoder\"", "fire_red_asr"},
            {"model=\"dolphin.model\"", "dolphin.model"},
            {"model=\"zipformer_ctc.model\"", "zipformer_ctc.model"},
            {"encoder=\"c.encoder\", decoder=\"c.decoder\", src_lang=\"c.src\", tgt_lang=\"c.tgt\", use_pnc=True",
                "canary"},
            {"model=\"wenet_ctc.model\"", "wenet_ctc.model"},
            {"model=\"omnilingual.model\"", "omnilingual.model"},
            {"model=\"medasr.model\"", "medasr.model"},
            {"encoder_adaptor=\"fn.adaptor\", llm=\"fn.llm\", embedding=\"fn.embedding\", tokenizer=\"fn.tokenizer\", "
             "system_prompt=\"fn.system\", user_prompt=\"fn.user\", max_new_tokens=4321, temperature=0.75, "
             "top_p=0.875, seed=2468, language=\"fn.language\", itn=False, hotwords=\"fn.hotwords\"",
                "funasr_nano"},
            {"model=\"fire_red_asr_ctc.model\"", "fire_red_asr_ctc.model"},
            {"conv_frontend=\"q.conv\", encoder=\"q.encoder\", decoder=\"q.decoder\", tokenizer=\"q.tokenizer\", "
             "hotwords=\"q.hotwords\", max_total_len=5151, max_new_tokens=6262, temperature=0.625, top_p=0.3125, "
             "seed=7373",
                "qwen3_asr"},
            {"encoder=\"co.encoder\", decoder=\"co.decoder\", language=\"co.language\", use_punct=True, use_itn=False",
                "cohere_transcribe"},
            {"model=\"lm.model\", scale=0.5625", "lm_config"},
            {"decoding_method=\"d.method\"", "decoding_method"},
            {"max_active_paths=9", "max_active_paths"},
            {"hotwords_file=\"d.hotwords_file\"", "hotwords_file"},
            {"hotwords_score=2.75", "hotwords_score"},
            {"blank_penalty=1.125", "blank_penalty"},
            {"rule_fsts=\"d.rule_fsts\"", "rule_fsts"},
            {"rule_fars=\"d.rule_fars\"", "rule_fars"},
            {"lexicon=\"hr.lexicon\", rule_fsts=\"hr.rule_fsts\"", "hr"},
        });
}

} // namespace
