#include "tests/e2e/Phrase.h"

#include <fstream>
#include <iterator>

#include "platform/tests/audio/ChildProcess.h"
#include "tests/e2e/FakeTranscriptionService.h"

namespace orvane::e2e {

std::optional<Phrase> Phrase::make(const std::string& text, const std::filesystem::path& folder)
{
    const auto spoken = folder / "spoken.wav";
    const auto wav = folder / "phrase.wav";
    int status = -1;
    test::runProgram({"espeak-ng", "-v", "ru", "-s", "150", "-w", spoken.string(), text}, &status);
    if (status != 0)
        return std::nullopt;
    // The speech alone, then a short pause on either side: the length the
    // application keeps once it has cut the silence around a take.
    test::runProgram({"sox", spoken.string(), "-r", "16000", "-c", "1", "-b", "16", wav.string(), "silence", "1",
                         "0.02", "0.1%", "reverse", "silence", "1", "0.02", "0.1%", "reverse", "pad",
                         std::to_string(padSeconds), std::to_string(padSeconds)},
        &status);
    if (status != 0)
        return std::nullopt;
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto facts = WavFacts::read(bytes);
    if (!facts)
        return std::nullopt;
    return Phrase{wav, facts->seconds};
}

} // namespace orvane::e2e
