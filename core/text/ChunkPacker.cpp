/*
 * Groups speech ranges into chunks no longer than a sample budget derived from maxSeconds and the
 * rate, after cutting over-long ranges with QuietSplitter. Each range is clamped to the buffer and
 * handed, whole or in pieces, to add. add closes the pending group when the next piece would
 * overflow it, and close turns the group into a Chunk and resets the shared group totals. Ends and
 * speech seconds are worked out for every chunk, but audio is built only from index audioFrom
 * onward.
 */
#include "core/text/ChunkPacker.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/text/QuietSplitter.h"

namespace orvane::ChunkPacker {

namespace {

// One piece of speech in a pending chunk: either a range of the buffer or a
// piece cut from a long range, which carries its own audio.
struct Piece {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::optional<std::vector<float>> audio;

    // Pieces cut from a long range keep that whole range's start and end, so their length comes
    // from their own audio, and a chunk ending in such a piece reports where the whole range
    // stops.
    std::int64_t length() const { return audio ? static_cast<std::int64_t>(audio->size()) : end - start; }
};

std::int64_t sampleCount(double seconds, double rate)
{
    double product = seconds * rate;
    // NaN or non-positive budgets give 0, and products at or beyond about 9e18 give INT64_MAX,
    // which keeps the cast to int64 in range.
    if (std::isnan(product) || product <= 0)
        return 0;
    if (product >= 9.0e18)
        return INT64_MAX;
    return static_cast<std::int64_t>(product);
}

} // namespace

std::vector<Chunk> pack(std::span<const Range> ranges, std::span<const float> samples, double maxSeconds,
    double sampleRate, std::int64_t audioFrom)
{
    const std::int64_t maxSamples = sampleCount(maxSeconds, sampleRate);
    const auto bufferEnd = static_cast<std::int64_t>(samples.size());

    std::vector<Chunk> chunks;
    std::vector<Piece> group;
    std::int64_t groupLength = 0;
    std::int64_t groupSpeech = 0;
    std::int64_t lastEnd = 0;

    auto close = [&] {
        Chunk chunk;
        chunk.end = lastEnd;
        chunk.speechSeconds = static_cast<double>(groupSpeech) / sampleRate;
        if (static_cast<std::int64_t>(chunks.size()) >= audioFrom) {
            auto& audio = chunk.audio;
            audio.reserve(static_cast<std::size_t>(groupLength + 2 * padSamples));
            audio.insert(audio.end(), padSamples, 0.0f);
            for (std::size_t k = 0; k < group.size(); ++k) {
                if (k > 0)
                    audio.insert(audio.end(), pauseSamples, 0.0f);
                const Piece& piece = group[k];
                if (piece.audio)
                    audio.insert(audio.end(), piece.audio->begin(), piece.audio->end());
                else
                    audio.insert(audio.end(), samples.begin() + piece.start, samples.begin() + piece.end);
            }
            audio.insert(audio.end(), padSamples, 0.0f);
        }
        chunks.push_back(std::move(chunk));
        group.clear();
        groupLength = 0;
        groupSpeech = 0;
    };

    auto add = [&](Piece piece) {
        const std::int64_t length = piece.length();
        // A piece never closes an empty group, so a piece longer than the budget still becomes a
        // chunk of its own. Example: with a budget of 160000 (10 s at 16 kHz), a group of 80000
        // and a new piece of 80000, the sum 80000 + 4800 + 80000 = 164800 exceeds the budget, so
        // the group closes first.
        if (!group.empty() && groupLength + pauseSamples + length > maxSamples)
            close();
        groupLength += length + (group.empty() ? 0 : pauseSamples);
        groupSpeech += length;
        lastEnd = piece.end;
        group.push_back(std::move(piece));
    };

    for (const Range& given : ranges) {
        const Range range{
            std::clamp<std::int64_t>(given.start, 0, bufferEnd), std::clamp<std::int64_t>(given.end, 0, bufferEnd)};
        const std::int64_t count = range.end - range.start;
        if (count <= 0)
            continue;
        if (static_cast<double>(count) / sampleRate > maxSeconds) {
            auto cut = QuietSplitter::split(
                samples.subspan(static_cast<std::size_t>(range.start), static_cast<std::size_t>(count)), sampleRate,
                maxSeconds);
            for (auto& piece : cut)
                add(Piece{range.start, range.end, std::move(piece)});
        } else {
            add(Piece{range.start, range.end, std::nullopt});
        }
    }
    if (!group.empty())
        close();
    return chunks;
}

} // namespace orvane::ChunkPacker
