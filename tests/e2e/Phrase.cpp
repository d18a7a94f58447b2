/*
 * Makes Russian speech files for the virtual microphone. make runs espeak-ng at 150 words per
 * minute, then has sox convert the result to 16 kHz mono 16-bit, trim the silence at both ends and
 * pad it. joined makes one silent gap file, makes each sentence in its own subfolder and
 * concatenates everything with a single sox call. Each result's length comes from the WAV header
 * through WavFacts, and a failed program gives none.
 */
#include "tests/e2e/Phrase.h"

#include <fstream>
#include <iterator>

#include "platform/tests/audio/ChildProcess.h"
#include "tests/e2e/FakeTranscriptionService.h"

namespace orvane::e2e {

namespace {

// The phrase in a WAV file sox wrote; none when it is no WAV.
std::optional<Phrase> madeAs(const std::filesystem::path& wav)
{
    std::ifstream in(wav, std::ios::binary);
    // The whole file is read into one string; a file that cannot be opened reads as no bytes.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto facts = WavFacts::read(bytes);
    if (!facts)
        return std::nullopt;
    // The length is taken from the header facts, not from the sox arguments.
    return Phrase{wav, facts->seconds};
}

} // namespace

std::optional<Phrase> Phrase::make(const std::string& text, const std::filesystem::path& folder)
{
    // These file names are fixed, so a second make in the same folder overwrites them.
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
    // For sox, "silence 1 0.02 0.1%" cuts the leading quiet until 0.02 s rises above 0.1%.
    // Reversing, cutting again and reversing back trims the end the same way, and pad then adds
    // padSeconds on each side.
    if (status != 0)
        return std::nullopt;
    return madeAs(wav);
}

const std::vector<std::string>& Phrase::story()
{
    // The list is static, so the returned reference stays valid.
    static const std::vector<std::string> sentences = {
        "Вчера вечером я долго гулял в большом городском парке, где было очень тихо, спокойно и "
        "совсем не было людей, только птицы пели в ветвях.",
        "Потом я увидел большую рыжую собаку, которая весело бежала за красным мячом по зелёной траве "
        "и громко лаяла на всех серых голубей вокруг.",
        "Хозяин собаки стоял у старого дерева и громко звал её домой, но она совсем не слушалась и "
        "продолжала весело бегать по мокрой и холодной траве.",
        "Когда стемнело, мы вместе медленно пошли к выходу из парка и долго говорили о завтрашней погоде, "
        "о нашей работе и о новых интересных книгах.",
    };
    return sentences;
}

std::optional<Phrase> Phrase::joined(
    const std::vector<std::string>& sentences, double gapSeconds, const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    // One gap file is reused between each pair of sentences.
    const auto gap = folder / "gap.wav";
    int status = -1;
    test::runProgram(
        {"sox", "-n", "-r", "16000", "-c", "1", "-b", "16", gap.string(), "trim", "0", std::to_string(gapSeconds)},
        &status);
    if (status != 0)
        return std::nullopt;
    std::vector<std::string> sox = {"sox"};
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        // Each sentence gets its own subfolder, named by its index, so make's fixed file names do
        // not collide.
        const auto part = folder / std::to_string(i);
        std::filesystem::create_directories(part);
        const auto spoken = make(sentences[i], part);
        if (!spoken)
            return std::nullopt;
        // A gap goes before every sentence but the first, so n sentences get n−1 gaps. Four
        // sentences with 1.4 s gaps add 4.2 s, plus 0.6 s of padding per sentence.
        if (i > 0)
            sox.push_back(gap.string());
        sox.push_back(spoken->wav.string());
    }
    const auto wav = folder / "joined.wav";
    sox.push_back(wav.string());
    // Given several inputs and one output, sox concatenates the inputs in order; all of them share
    // the same rate, channels and bit depth.
    test::runProgram(sox, &status);
    if (status != 0)
        return std::nullopt;
    return madeAs(wav);
}

} // namespace orvane::e2e
