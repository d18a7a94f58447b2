/*
 * Puts the three kinds of engine back-end into effect. A cloud one judges readiness by a stored
 * key, the system recogniser by the stored result of its last language check, and an on-device one
 * by a remembered file test. availability only reads that state, while refresh, download and
 * deleteModel change it. The two remembered states sit behind a mutex, so these calls can run on
 * different threads.
 */
#include "engines/registry/EngineBackends.h"

#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"
#include "core/services/ModelChoice.h"

namespace orvane {

CloudEngineBackend::CloudEngineBackend(EngineInfo info, KeychainStore& keys, LiveClient live)
    : info_(std::move(info))
    , keys_(keys)
    , live_(std::move(live))
{
}

EngineAvailability CloudEngineBackend::availability()
{
    if (!info_.access)
        return EngineAvailability::unavailable("Нет описания доступа");
    // Without access data the result is unavailable with a message. Otherwise it is ready exactly
    // when the keychain holds the access's key account.
    return keys_.has(info_.access->keyAccount) ? EngineAvailability::ready() : EngineAvailability::needsKey();
}

std::shared_ptr<TranscriptionEngine> CloudEngineBackend::makeEngine(const AppSettings& settings)
{
    if (!info_.makeCloud || !info_.access)
        return nullptr;
    // The model comes from the settings for this engine id. The key provider is handed over
    // instead of the key itself.
    std::shared_ptr<TranscriptionEngine> client = info_.makeCloud(
        ModelChoice::modelForEngine(settings, info_.id), keys_.keyProvider(info_.access->keyAccount));
    // The client is wrapped for live decoding only when the factory returned one, a wrapper was
    // supplied, and the row has the capability.
    if (client && live_ && info_.has(EngineCapabilities::decodesWhileRecording))
        return live_(std::move(client));
    return client;
}

AppleEngineBackend::AppleEngineBackend(EngineInfo info, Assets assets)
    : info_(std::move(info))
    , assets_(std::move(assets))
{
}

EngineAvailability AppleEngineBackend::availability()
{
    std::lock_guard lock(mutex_);
    return status_;
}

void AppleEngineBackend::download(const AppSettings& settings, ProgressHandler, std::stop_token stop)
{
    refresh(settings, stop);
}

std::shared_ptr<TranscriptionEngine> AppleEngineBackend::makeEngine(const AppSettings&)
{
    return assets_.makeEngine ? assets_.makeEngine() : nullptr;
}

void AppleEngineBackend::refresh(const AppSettings& settings, std::stop_token)
{
    // Each check takes a number before it starts, so an older, slower check can see at the end
    // that a newer one began and drop its result.
    const std::uint64_t mine = ++generation_;
    std::optional<EngineAvailability> result;
    std::optional<std::string> missing;
    for (const LanguageSet& languages : SettingsQueries::languagesForEngine(settings, info_.id)) {
        const std::string locale = assets_.locale(languages);
        // An unsupported locale ends the loop at once. A missing model only records the first such
        // locale, so later sets can still prove unsupported. Example: sets A installed, B
        // supported and C unsupported give "unavailable" for C, not B's install hint.
        switch (assets_.status(locale)) {
        case SpeechAssetStatus::unsupported:
            result = EngineAvailability::unavailable("Язык «" + CoreTexts::title(languages) + "» не поддерживается");
            break;
        case SpeechAssetStatus::supported:
        case SpeechAssetStatus::downloading:
            if (!missing)
                missing = locale;
            break;
        case SpeechAssetStatus::installed: break;
        }
        if (result)
            break;
    }
    // With no language sets in use, the loop does nothing and the status becomes ready.
    if (!result) {
        // The system recogniser has no servers to fall back on: a language
        // whose model is missing cannot be heard until it is installed, so the
        // engine is not usable (nor a substitute) until then.
        result = missing ? EngineAvailability::unavailable(assets_.installHint(*missing)) : EngineAvailability::ready();
    }
    std::lock_guard lock(mutex_);
    // The comparison and the store happen under the same lock as availability's read.
    if (mine == generation_.load())
        status_ = std::move(*result);
}

LocalModelBackend::LocalModelBackend(EngineInfo info, Operations operations)
    : info_(std::move(info))
    , operations_(std::move(operations))
{
}

EngineAvailability LocalModelBackend::availability()
{
    std::lock_guard lock(mutex_);
    // The file test runs once under the lock and its answer is kept. A missing isDownloaded
    // operation counts as not downloaded.
    if (!downloaded_)
        downloaded_ = operations_.isDownloaded && operations_.isDownloaded();
    return *downloaded_ ? EngineAvailability::ready() : EngineAvailability::notDownloaded();
}

void LocalModelBackend::download(const AppSettings&, ProgressHandler progress, std::stop_token stop)
{
    // An empty handler is swapped for one that ignores progress, so the operation can call it
    // without testing it.
    operations_.download(progress ? progress : ProgressHandler([](const DownloadProgress&) {}), stop);
    invalidate();
}

void LocalModelBackend::deleteModel()
{
    operations_.deleteModel();
    // Clearing the remembered answer after removal makes the next availability call test the disk
    // again.
    invalidate();
}

std::shared_ptr<TranscriptionEngine> LocalModelBackend::makeEngine(const AppSettings&)
{
    return operations_.makeEngine ? operations_.makeEngine() : nullptr;
}

void LocalModelBackend::invalidate()
{
    std::lock_guard lock(mutex_);
    downloaded_.reset();
}

} // namespace orvane
