// The on-device engines on tiny models written here: a random one-layer
// Whisper model (whisper.cpp, decodes cut to 8 tokens), a scripted Parakeet
// transducer (sherpa-onnx: features, encoder, TDT search) and Debian's en-us
// pocketsphinx model. Tiny models show each pipeline's fixed cost, not the
// speed of the real weights. "audio_s" is seconds of audio recognised per
// second of wall time (the real-time factor, wall time). The download client fetches a
// 64 MiB model from a hub on the loopback: "bytes_per_second" is its throughput.

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "engines/models/ModelDownload.h"
#include "engines/sherpa/SherpaParakeetRecognizer.h"
#include "engines/system/AppleSpeechEngine.h"
#include "engines/tests/common/SpokenClip.h"
#include "engines/tests/sherpa/TinyParakeetModel.h"
#include "engines/tests/whisper/TinyWhisperModel.h"
#include "engines/whisper/WhisperCppPipeline.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process, removed at exit.
const fs::path& scratch()
{
    // A function-local static is built on the first call and destroyed at normal exit, so every
    // benchmark shares one folder and it is removed once. The pid in the name keeps concurrent
    // runs apart.
    static const struct Folder {
        fs::path path = fs::temp_directory_path() / ("orvane-engines-bench-" + std::to_string(getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder()
        {
            // remove_all with an error_code reports failure there instead of throwing from a
            // destructor during exit.
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

// About five seconds of espeak-ng speech at 16 kHz.
const std::vector<float>& speech()
{
    // The lambda runs once, so the speech is synthesised once per process. An empty clip makes
    // each benchmark that needs it skip.
    static const std::vector<float> samples = [] {
        auto clip = orvane::test::spokenClip(
            scratch(), "hello world. the weather is nice today, and the sun is shining over the hills.");
        // This caps the clip at 80,000 samples (5 s at 16 kHz); shorter clips keep their length.
        clip.resize(std::min<std::size_t>(clip.size(), 5 * 16000));
        return clip;
    }();
    return samples;
}

void countAudio(benchmark::State& state, std::size_t samples)
{
    // An iteration-invariant rate multiplies the value by the iteration count and divides by the
    // measured time. For example, 80,000 samples is 5 s of audio, and 20 iterations in 4 s report
    // 25.
    state.counters["audio_s"]
        = benchmark::Counter(double(samples) / 16000, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WhisperTinyModel(benchmark::State& state)
{
    const auto& samples = speech();
    if (samples.empty()) {
        state.SkipWithError("espeak-ng or sox is missing");
        return;
    }
    // The model is written and loaded before the loop, so only transcription is timed; the
    // function may run more than once, and the model is then rewritten each time.
    const fs::path model = scratch() / "whisper.bin";
    orvane::test::writeTinyWhisperModel(model);
    const auto pipeline = orvane::WhisperCppPipeline::load(model, {0.0f, 8, 4});
    orvane::WhisperDecodeOptions options;
    options.language = "en";
    for (auto _ : state) {
        auto segments = pipeline->transcribe(samples, options, {});
        benchmark::DoNotOptimize(segments.data());
    }
    countAudio(state, samples.size());
}
BENCHMARK(BM_WhisperTinyModel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParakeetTinyModel(benchmark::State& state)
{
    const auto& samples = speech();
    const fs::path folder = scratch() / "parakeet";
    // The short-circuit means no model is written when the audio is missing.
    if (samples.empty() || !orvane::test::writeTinyParakeetModel(folder)) {
        state.SkipWithError("espeak-ng, sox or python3-onnx is missing");
        return;
    }
    // The recognizer is built outside the loop, so loading its model is not timed.
    orvane::SherpaParakeetRecognizer recognizer(folder);
    for (auto _ : state) {
        auto text = recognizer.recognize(samples, std::nullopt);
        benchmark::DoNotOptimize(text.data());
    }
    countAudio(state, samples.size());
}
BENCHMARK(BM_ParakeetTinyModel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The system recogniser as the engine runs it: the model is loaded per call.
void BM_PocketsphinxEnUS(benchmark::State& state)
{
    const auto& samples = speech();
    if (samples.empty()) {
        state.SkipWithError("espeak-ng or sox is missing");
        return;
    }
    // Each timed call includes the model load, as the comment above says.
    orvane::AppleSpeechEngine engine;
    orvane::TranscriptionOptions english;
    english.language = orvane::LanguageSet::english();
    for (auto _ : state) {
        auto transcript = engine.transcribe(orvane::AudioClip{samples, 16000}, english, {});
        benchmark::DoNotOptimize(transcript.text.data());
    }
    countAudio(state, samples.size());
}
BENCHMARK(BM_PocketsphinxEnUS)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string sha256Hex(const std::string& data)
{
    // EVP_MAX_MD_SIZE is large enough for any digest; SHA-256 fills 32 bytes, giving 64 hex
    // characters, high nibble first.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 15]);
    }
    return text;
}

// A hub on the loopback with one repository holding one file.
class LoopbackHub {
public:
    explicit LoopbackHub(std::string contents)
        : contents_(std::move(contents))
    {
        // The listing names model.bin with the served contents' size and their SHA-256 as the lfs
        // oid, so it describes exactly the bytes the second route serves.
        const std::string listing = R"([{"type":"file","path":"model.bin","size":)" + std::to_string(contents_.size())
            + R"(,"lfs":{"oid":")" + sha256Hex(contents_) + R"(","size":)" + std::to_string(contents_.size()) + "}}]";
        server_.Get(
            "/api/models/bench/model/tree/main", [listing](const httplib::Request&, httplib::Response& response) {
                response.set_content(listing, "application/json");
            });
        server_.Get(
            "/bench/model/resolve/main/model.bin", [this](const httplib::Request&, httplib::Response& response) {
                response.set_content(contents_, "application/octet-stream");
            });
        // This binds a free port on the loopback only; endpoint() reports the port it returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The constructor waits here so that no request is made before the listener thread is
        // accepting.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackHub()
    {
        // stop() makes listen_after_bind return, which lets the join finish.
        server_.stop();
        thread_.join();
    }
    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    std::string contents_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

void BM_HubDownload(benchmark::State& state)
{
    // 64 << 20 is 67,108,864 bytes. The fixed seed gives the same pseudo-random contents on every
    // run.
    std::string contents(64 << 20, '\0');
    std::mt19937 random(1);
    for (auto& c : contents)
        c = static_cast<char>(random());
    LoopbackHub hub(contents);
    const orvane::HubClient client(hub.endpoint());
    const orvane::ModelManifest manifest{"bench/model", "main", "", {{"model.bin", std::nullopt, std::nullopt}}};
    const fs::path folder = scratch() / "download";
    for (auto _ : state) {
        // Removing the folder first makes every iteration fetch the whole file.
        fs::remove_all(folder);
        orvane::ModelDownload::run(client, manifest, folder, {}, {}, {});
    }
    fs::remove_all(folder);
    // Bytes processed are iterations times file size; with 5 iterations that is 320 MiB, which is
    // divided by wall time to give bytes_per_second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(contents.size()));
}
// A fixed count of 5 keeps the number of 64 MiB transfers bounded.
BENCHMARK(BM_HubDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
