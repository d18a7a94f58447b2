#pragma once

// The OpenAI transcription endpoint as the application under test sees it,
// on a loopback port: every upload's WAV is checked (16 kHz, mono, 16-bit,
// its length within 10 % of the phrase that was spoken) and answered with a
// known sentence, or with a server error, or never within the client's
// time-out, as the test asks.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/tests/support/LoopbackServer.h"

namespace orvane::e2e {

// What the header of a WAV file says, whether it is one, and how loud it gets.
struct WavFacts {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    double seconds = 0;
    // The loudest sample of 16-bit audio, from 0 to 1; 0 for other depths.
    double peak = 0;
    friend bool operator==(const WavFacts&, const WavFacts&) = default;

    // None when the bytes are not a PCM WAV file.
    static std::optional<WavFacts> read(const std::string& bytes);
};

class FakeTranscriptionService {
public:
    enum class Answer { text, serverError, silence };

    struct Upload {
        std::string path;
        std::optional<std::string> authorization;
        std::string model;
        // The prompt field, when the upload had one.
        std::optional<std::string> prompt;
        std::optional<WavFacts> wav;
        // Empty when the upload is what the test expects.
        std::string problem;
        // When the whole request had arrived, and when its answer was ready:
        // the service's own time lies between.
        std::chrono::steady_clock::time_point received;
        std::chrono::steady_clock::time_point answered;
    };

    explicit FakeTranscriptionService(std::string sentence);
    ~FakeTranscriptionService();

    // "http://127.0.0.1:<port>/v1", for ORVANE_OPENAI_BASE_URL.
    std::string baseURL() const;
    // The phrase the next uploads must last, in seconds.
    void expectSeconds(double seconds);
    void answer(Answer answer);
    // The sentence the next answers carry.
    void answerSentence(std::string sentence);
    // The next uploads are answered with these texts in turn, the later ones
    // with the sentence again.
    void answerInTurn(std::vector<std::string> texts);
    // Each answer takes this long, as a real service's would.
    void delayAnswers(double seconds);
    // While held, uploads are recorded but answered only after release.
    void holdAnswers();
    void releaseAnswers();
    std::vector<Upload> uploads() const;
    // Waits until `count` uploads arrived.
    bool waitForUploads(std::size_t count, double seconds) const;

    // Empty when `wav` is what a phrase of `seconds` must be uploaded as:
    // 16 kHz mono 16-bit, as long within a tenth (any length for 0), not silent.
    static std::string check(const std::optional<WavFacts>& wav, double seconds);

private:
    test::CannedReply handle(const test::ReceivedRequest& request);

    std::string sentence_;
    mutable std::mutex mutex_;
    double expected_ = 0;
    Answer answer_ = Answer::text;
    std::vector<std::string> inTurn_;
    double delay_ = 0;
    std::vector<Upload> uploads_;
    bool stopping_ = false;
    bool held_ = false;
    std::condition_variable changed_;
    // Declared last: its thread stops before the state above goes.
    test::LoopbackServer server_;
};

} // namespace orvane::e2e
