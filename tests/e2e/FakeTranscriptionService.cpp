/*
 * Stands in for the cloud transcription API over a local HTTP server. `handle` answers the model
 * list, records each transcription upload with the facts `WavFacts::read` parses from its file
 * part and the verdict of `check`, then replies as the test chose. The settings (answer kind,
 * sentence, queued texts, delay, hold) and the upload list are shared with the server's handler
 * under `mutex_`. `changed_` wakes a held, delayed or silent request when answers are released or
 * the service is destroyed.
 */
#include "tests/e2e/FakeTranscriptionService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "core/common/Json.h"

namespace orvane::e2e {

namespace {

// Reads `size` bytes at `at` as a little-endian unsigned number: the bytes 0x80 0x3E give 0x3E80,
// that is 16000.
std::uint32_t le(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

test::CannedReply answerWith(int status, std::string body)
{
    test::CannedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

} // namespace

std::optional<WavFacts> WavFacts::read(const std::string& bytes)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    std::optional<WavFacts> facts;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = le(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        // The `fmt ` fields read here are the format tag (first two bytes), the channel count
        // (+2), the sample rate (+4) and the bits per sample (+14).
        if (id == "fmt " && body + 16 <= bytes.size()) {
            if (le(bytes, body, 2) != 1) // PCM only
                return std::nullopt;
            facts = WavFacts{static_cast<int>(le(bytes, body + 4, 4)), static_cast<int>(le(bytes, body + 2, 2)),
                static_cast<int>(le(bytes, body + 14, 2)), 0};
        } else if (id == "data") {
            // A `data` chunk before any `fmt ` chunk, or a format with a zero field, is rejected.
            if (!facts || facts->sampleRate <= 0 || facts->channels <= 0 || facts->bitsPerSample <= 0)
                return std::nullopt;
            // A declared size beyond the bytes actually sent is cut to what arrived.
            const std::size_t available = std::min(size, bytes.size() - body);
            const double frameBytes = facts->channels * facts->bitsPerSample / 8.0;
            // For example, 32000 bytes of mono 16-bit audio make 2-byte frames, so 16000 frames at
            // 16000 Hz last 1.0 s.
            facts->seconds = static_cast<double>(available) / frameBytes / facts->sampleRate;
            if (facts->bitsPerSample == 16) {
                int loudest = 0;
                for (std::size_t i = body; i + 2 <= body + available; i += 2)
                    loudest = std::max(loudest, std::abs(static_cast<int>(static_cast<std::int16_t>(le(bytes, i, 2)))));
                // The loudest sample as a fraction of full scale; it stays unset for formats other
                // than 16-bit, which `check` rejects anyway.
                facts->peak = loudest / 32768.0;
            }
            return facts;
        }
        // Chunks of odd size are followed by one pad byte.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

FakeTranscriptionService::FakeTranscriptionService(std::string sentence)
    : sentence_(std::move(sentence))
{
    server_.handle([this](const test::ReceivedRequest& request) { return handle(request); });
}

FakeTranscriptionService::~FakeTranscriptionService()
{
    {
        std::lock_guard lock(mutex_);
        // Ends the waits of held, delayed or silent requests, so their handlers return instead of
        // running out their time-outs.
        stopping_ = true;
    }
    changed_.notify_all();
}

std::string FakeTranscriptionService::baseURL() const
{
    return server_.url("/v1");
}

void FakeTranscriptionService::expectSeconds(double seconds)
{
    std::lock_guard lock(mutex_);
    expected_ = seconds;
}

void FakeTranscriptionService::answer(Answer answer)
{
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

void FakeTranscriptionService::answerSentence(std::string sentence)
{
    std::lock_guard lock(mutex_);
    sentence_ = std::move(sentence);
}

void FakeTranscriptionService::answerInTurn(std::vector<std::string> texts)
{
    std::lock_guard lock(mutex_);
    // Stored in reverse so that `pop_back` gives the first text first: {"a", "b"} answers "a",
    // then "b", then `sentence_` again.
    inTurn_.assign(texts.rbegin(), texts.rend());
}

void FakeTranscriptionService::delayAnswers(double seconds)
{
    std::lock_guard lock(mutex_);
    delay_ = seconds;
}

void FakeTranscriptionService::holdAnswers()
{
    std::lock_guard lock(mutex_);
    held_ = true;
}

void FakeTranscriptionService::releaseAnswers()
{
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

std::vector<FakeTranscriptionService::Upload> FakeTranscriptionService::uploads() const
{
    std::lock_guard lock(mutex_);
    return uploads_;
}

bool FakeTranscriptionService::waitForUploads(std::size_t count, double seconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Polls every 10 ms; an upload counts as soon as it is recorded, before it is answered.
    while (uploads().size() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string FakeTranscriptionService::check(const std::optional<WavFacts>& wav, double seconds)
{
    if (!wav)
        return "not a PCM WAV file";
    if (wav->sampleRate != 16000 || wav->channels != 1 || wav->bitsPerSample != 16)
        return "format " + std::to_string(wav->sampleRate) + " Hz, " + std::to_string(wav->channels) + " ch, "
            + std::to_string(wav->bitsPerSample) + " bit";
    // The length must be within 10% of the expected one: 2.0 s accepts 1.8 to 2.2 s. An expected
    // length of zero or less skips this check.
    if (seconds > 0 && std::fabs(wav->seconds - seconds) > 0.1 * seconds)
        return "lasts " + std::to_string(wav->seconds) + " s for a phrase of " + std::to_string(seconds) + " s";
    // A recording that missed the spoken phrase: silence of the right length
    // would pass for it.
    if (wav->peak < 0.01)
        return "holds only silence (peak " + std::to_string(wav->peak) + ")";
    return {};
}

test::CannedReply FakeTranscriptionService::handle(const test::ReceivedRequest& request)
{
    if (request.method == "GET" && request.path == "/v1/models")
        return answerWith(200, R"({"data":[{"id":"gpt-4o-mini-transcribe"},{"id":"whisper-1"}]})");
    if (request.path != "/v1/audio/transcriptions")
        return answerWith(404, R"({"error":{"message":"unknown path"}})");

    Upload upload;
    upload.received = std::chrono::steady_clock::now();
    upload.path = request.path;
    upload.authorization = request.header("Authorization");
    for (const auto& part : request.parts) {
        if (part.name == "file")
            upload.wav = WavFacts::read(part.data);
        else if (part.name == "model")
            upload.model = part.data;
        else if (part.name == "prompt")
            upload.prompt = part.data;
    }
    Answer answer;
    std::string sentence;
    std::size_t index = 0;
    {
        std::unique_lock lock(mutex_);
        // The upload is recorded, with its verdict, before any wait, so tests can see it while its
        // answer is held.
        upload.problem = check(upload.wav, expected_);
        index = uploads_.size();
        uploads_.push_back(upload);
        // The answer kind and text are fixed for this request now, so changing them later affects
        // only later uploads.
        answer = answer_;
        sentence = sentence_;
        if (!inTurn_.empty()) {
            sentence = inTurn_.back();
            inTurn_.pop_back();
        }
        // A held answer waits at most 30 s before it is sent.
        changed_.wait_for(lock, std::chrono::seconds(30), [this] { return !held_ || stopping_; });
        if (delay_ > 0)
            changed_.wait_for(lock, std::chrono::duration<double>(delay_), [this] { return stopping_; });
    }
    test::CannedReply reply;
    switch (answer) {
    case Answer::text: reply = answerWith(200, json::dump(json::Value{{"text", sentence}})); break;
    case Answer::serverError: reply = answerWith(500, R"({"error":{"message":"test failure"}})"); break;
    case Answer::silence: {
        // No answer within any client's time-out; the end of the test ends the wait.
        std::unique_lock lock(mutex_);
        // After 60 s, or when the service is destroyed, a 504 reply is sent.
        changed_.wait_for(lock, std::chrono::seconds(60), [this] { return stopping_; });
        reply = answerWith(504, "{}");
        break;
    }
    }
    std::lock_guard lock(mutex_);
    // Set by index, since later uploads may have been appended during the wait.
    uploads_[index].answered = std::chrono::steady_clock::now();
    return reply;
}

} // namespace orvane::e2e
