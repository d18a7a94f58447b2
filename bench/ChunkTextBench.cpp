// Long-recording paths of the transcript processing: cutting ten minutes of
// audio at quiet points, packing an hour of speech ranges while recording,
// joining and sentence-casing the texts of many pieces, and finding a
// correction in a long dictation.

#include <benchmark/benchmark.h>

#include <cmath>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/text/ChunkJoiner.h"
#include "core/text/ChunkPacker.h"
#include "core/text/CorrectionLearning.h"
#include "core/text/QuietSplitter.h"
#include "core/text/SentenceCase.h"

using namespace orvane;

namespace {

// An hour of speech-like audio: bursts with short quiet gaps.
const std::vector<float>& anHour()
{
    static const std::vector<float> samples = [] {
        std::vector<float> s(16000 * 3600);
        for (std::size_t i = 0; i < s.size(); ++i) {
            bool voiced = (i / 8000) % 5 != 0;
            s[i] = (voiced ? 0.3f : 0.001f) * std::sin(static_cast<float>(i) * 0.05f);
        }
        return s;
    }();
    return samples;
}

// Russian and English sentences of about a thousand words, cut into pieces.
std::vector<std::string> pieces(std::size_t words)
{
    const char* sentence[]
        = {"и", "мы", "пошли", "домой", "т.е.", "к", "Маше.", "Потом", "we", "met", "Dr.", "Smith", "👍", "там."};
    std::vector<std::string> out;
    std::string piece;
    for (std::size_t k = 0; k < words; ++k) {
        piece += sentence[k % std::size(sentence)];
        piece += ' ';
        if (k % 40 == 39) {
            out.push_back(piece);
            piece.clear();
        }
    }
    out.push_back(piece);
    return out;
}

std::string words(std::size_t count, std::size_t changedAt, const char* changed)
{
    const char* pool[] = {"купи", "свежее", "молоко", "сегодня", "и", "хлеб", "к", "ужину"};
    std::string text;
    for (std::size_t k = 0; k < count; ++k) {
        text += k == changedAt ? changed : pool[k % std::size(pool)];
        text += k % 12 == 11 ? ". " : " ";
    }
    return text;
}

void quietSplitTenMinutes(benchmark::State& state)
{
    const std::span<const float> samples(anHour().data(), 16000 * 600);
    for (auto _ : state)
        benchmark::DoNotOptimize(QuietSplitter::split(samples, 16000, 15));
}
BENCHMARK(quietSplitTenMinutes)->Unit(benchmark::kMillisecond);

void packAnHourWhileRecording(benchmark::State& state)
{
    const auto& samples = anHour();
    std::vector<ChunkPacker::Range> ranges;
    for (std::int64_t s = 0; s + 48000 <= static_cast<std::int64_t>(samples.size()); s += 56000)
        ranges.push_back({s, s + 48000});
    // All chunks but the last few already decoded: positions only.
    for (auto _ : state)
        benchmark::DoNotOptimize(ChunkPacker::pack(ranges, samples, 15, 16000, 1000));
}
BENCHMARK(packAnHourWhileRecording)->Unit(benchmark::kMillisecond);

void joinAndCaseThousandWords(benchmark::State& state)
{
    const auto texts = pieces(1000);
    for (auto _ : state) {
        auto candidates = ChunkJoiner::joinCandidates(texts);
        std::string joined = ChunkJoiner::join(texts, std::set<std::string>(candidates.begin(), candidates.end()));
        benchmark::DoNotOptimize(SentenceCase::capitalizeSentenceStarts(joined));
    }
}
BENCHMARK(joinAndCaseThousandWords)->Unit(benchmark::kMicrosecond);

void correctionInThousandWords(benchmark::State& state)
{
    const std::string inserted = words(1000, 500, "малако");
    const std::string edited = words(1000, 500, "молоко");
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectionLearning::located(inserted, edited, {}));
}
BENCHMARK(correctionInThousandWords)->Unit(benchmark::kMicrosecond);

} // namespace
