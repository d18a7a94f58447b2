#pragma once

// Engines for the tools' tests: one that streams partial results, and one
// that decodes while recording; each records what it was given.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/common/OrvaneError.h"
#include "core/text/LiveChunkedTranscription.h"
#include "core/text/StreamingTranscription.h"

namespace orvane::test {

class FakeStreamingSession : public StreamingTranscriptionSession {
public:
    // Publishes "слово1", "слово1 слово2", … one word per fed slice, for the first `updatesToPublish` slices.
    FakeStreamingSession(int updatesToPublish, std::shared_ptr<std::vector<std::size_t>> slices)
        : slices(std::move(slices))
        , updatesToPublish_(updatesToPublish)
    {
    }
    AsyncStream<PartialTranscript>& updates() override { return updates_; }
    void feed(std::span<const float> samples) override
    {
        slices->push_back(samples.size());
        if (static_cast<int>(slices->size()) <= updatesToPublish_) {
            // Appended piece by piece: g++ 12 at -O3 takes "" + std::string
            // for an overlapping copy (a false -Wrestrict) and stops Release builds.
            if (!text_.empty())
                text_ += ' ';
            text_.append("слово").append(std::to_string(slices->size()));
            updates_.yield(PartialTranscript{text_, "", {}});
        }
    }
    Transcript finish(std::stop_token) override
    {
        updates_.finish();
        if (failure)
            throw *failure;
        return Transcript{"Итог: " + text_, "apple.speech", std::nullopt, 0, std::nullopt};
    }
    void cancel() override { updates_.finish(); }

    // Outlives the session, for the test to read.
    std::shared_ptr<std::vector<std::size_t>> slices;
    std::optional<OrvaneError> failure;

private:
    int updatesToPublish_;
    std::string text_;
    AsyncStream<PartialTranscript> updates_;
};

class FakeStreamingEngine : public StreamingTranscriptionEngine {
public:
    explicit FakeStreamingEngine(std::string id)
        : id_(std::move(id))
    {
    }
    std::string id() const override { return id_; }
    std::string displayName() const override { return id_; }
    bool isLocal() const override { return true; }
    Transcript transcribe(const AudioClip&, const TranscriptionOptions&, std::stop_token) override { return {}; }
    std::unique_ptr<StreamingTranscriptionSession> startStreaming(
        const TranscriptionOptions& options, std::stop_token) override
    {
        asked.push_back(options);
        if (startFailure)
            throw *startFailure;
        auto made = std::make_unique<FakeStreamingSession>(updatesToPublish, slices);
        made->failure = finishFailure;
        return made;
    }

    int updatesToPublish = 100;
    std::optional<OrvaneError> startFailure;
    std::optional<OrvaneError> finishFailure;
    std::vector<TranscriptionOptions> asked;
    // The sample count of every slice fed to the last session.
    std::shared_ptr<std::vector<std::size_t>> slices = std::make_shared<std::vector<std::size_t>>();

private:
    std::string id_;
};

// What a live session was given; outlives the session.
struct LiveRecord {
    std::size_t fed = 0;
    int slices = 0;
    bool finished = false;
    std::size_t recordingSamples = 0;
};

class FakeLiveSession : public LiveChunkedTranscription {
public:
    explicit FakeLiveSession(std::shared_ptr<LiveRecord> record)
        : record_(std::move(record))
    {
    }
    std::string engineID() const override { return "live"; }
    void feed(std::span<const float> samples) override
    {
        record_->fed += samples.size();
        ++record_->slices;
        // A progress report every ten slices (one second of audio).
        if (record_->slices % 10 == 0 && progress_)
            progress_(LiveProgress{
                "распознано " + std::to_string(record_->slices / 10) + " " + longTail, record_->fed / 16000.0});
    }
    Transcript finish(std::optional<std::span<const float>> recording, std::stop_token) override
    {
        record_->finished = true;
        record_->recordingSamples = recording ? recording->size() : 0;
        if (progress_)
            progress_(LiveProgress{"после остановки", record_->fed / 16000.0});
        if (failure)
            throw *failure;
        report_ = "готово до остановки: 2 из 3 кусков";
        return Transcript{"живой текст", "live", std::nullopt, 0, std::nullopt};
    }
    void cancel() override { }
    ProgressHandler onProgress() const override { return progress_; }
    void setOnProgress(ProgressHandler handler) override { progress_ = std::move(handler); }
    std::string report() const override { return report_; }

    std::optional<OrvaneError> failure;
    std::string longTail;

private:
    std::shared_ptr<LiveRecord> record_;
    ProgressHandler progress_;
    std::string report_;
};

class FakeLiveEngine : public LiveChunkedEngine {
public:
    explicit FakeLiveEngine(std::string id)
        : id_(std::move(id))
    {
    }
    std::string id() const override { return id_; }
    std::string displayName() const override { return id_; }
    bool isLocal() const override { return true; }
    Transcript transcribe(const AudioClip&, const TranscriptionOptions&, std::stop_token) override
    {
        ++wholeTranscriptions;
        return {};
    }
    std::unique_ptr<LiveChunkedTranscription> startLive(const TranscriptionOptions& options) override
    {
        asked.push_back(options);
        auto made = std::make_unique<FakeLiveSession>(record);
        made->failure = finishFailure;
        made->longTail = longTail;
        return made;
    }

    std::vector<TranscriptionOptions> asked;
    std::shared_ptr<LiveRecord> record = std::make_shared<LiveRecord>();
    std::optional<OrvaneError> finishFailure;
    int wholeTranscriptions = 0;
    std::string longTail;

private:
    std::string id_;
};

} // namespace orvane::test
