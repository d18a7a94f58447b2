#pragma once

// The back-ends through which the model manager sees each engine of the
// catalog: one for every cloud engine, one for the system recogniser, and one
// for each on-device model (Parakeet, the Whisper family).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engines/common/EngineBackend.h"
#include "engines/services/KeychainStore.h"

namespace orvane {

// A cloud engine: ready when its key is stored.
class CloudEngineBackend final : public EngineBackend {
public:
    // Gives a client of an engine that decodes while recording what it needs to take part.
    using LiveClient = std::function<std::shared_ptr<TranscriptionEngine>(std::shared_ptr<TranscriptionEngine>)>;

    CloudEngineBackend(EngineInfo info, KeychainStore& keys, LiveClient live = {});

    const EngineInfo& info() const override { return info_; }
    EngineAvailability availability() override;
    void download(const AppSettings&, ProgressHandler, std::stop_token) override { }
    void deleteModel() override { }
    // A client from the catalog's factory whose key is read from the keychain
    // at every request, made ready to decode while recording when the catalog
    // says it can; nullptr without a factory or access data.
    std::shared_ptr<TranscriptionEngine> makeEngine(const AppSettings& settings) override;
    void refresh(const AppSettings&, std::stop_token) override { }
    void invalidate() override { }

private:
    EngineInfo info_;
    KeychainStore& keys_;
    LiveClient live_;
};

// Whether the system recogniser can hear one locale.
enum class SpeechAssetStatus { unsupported, supported, downloading, installed };

// The system recogniser: its status is the result of the last check of the
// installed language models, one per language set in use. A language whose
// model is not installed makes it unavailable, with the hint where the model
// goes: without the model it hears nothing of that language.
class AppleEngineBackend final : public EngineBackend {
public:
    struct Assets {
        // The locale chosen for a language set.
        std::function<std::string(const LanguageSet&)> locale;
        // Whether that locale's model is there.
        std::function<SpeechAssetStatus(const std::string& locale)> status;
        // Where the user gets a model that is not installed.
        std::function<std::string(const std::string& locale)> installHint;
        // A new engine.
        std::function<std::shared_ptr<TranscriptionEngine>()> makeEngine;
    };

    AppleEngineBackend(EngineInfo info, Assets assets);

    const EngineInfo& info() const override { return info_; }
    EngineAvailability availability() override;
    // Models of the system recogniser come with the system: looks again.
    void download(const AppSettings& settings, ProgressHandler progress, std::stop_token stop) override;
    void deleteModel() override { }
    std::shared_ptr<TranscriptionEngine> makeEngine(const AppSettings& settings) override;
    // Checks every language set in use; of two checks that overlap, only the
    // one started last sets the status.
    void refresh(const AppSettings& settings, std::stop_token stop) override;
    void invalidate() override { }

private:
    EngineInfo info_;
    Assets assets_;
    std::mutex mutex_;
    EngineAvailability status_ = EngineAvailability::unavailable("Проверяю…");
    std::atomic<std::uint64_t> generation_{0};
};

// An on-device model whose files are on disk or not: the file test is
// remembered until invalidated, a download or a deletion.
class LocalModelBackend : public EngineBackend {
public:
    struct Operations {
        std::function<bool()> isDownloaded;
        std::function<void(const ProgressHandler&, std::stop_token)> download;
        std::function<void()> deleteModel;
        std::function<std::shared_ptr<TranscriptionEngine>()> makeEngine;
    };

    LocalModelBackend(EngineInfo info, Operations operations);

    const EngineInfo& info() const override { return info_; }
    EngineAvailability availability() override;
    void download(const AppSettings& settings, ProgressHandler progress, std::stop_token stop) override;
    void deleteModel() override;
    std::shared_ptr<TranscriptionEngine> makeEngine(const AppSettings& settings) override;
    void refresh(const AppSettings&, std::stop_token) override { }
    void invalidate() override;

private:
    EngineInfo info_;
    Operations operations_;
    std::mutex mutex_;
    std::optional<bool> downloaded_;
};

} // namespace orvane
