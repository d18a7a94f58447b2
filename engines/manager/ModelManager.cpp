/*
 * Turns engine ids into statuses, cached engine instances and background jobs whose results come
 * back on the UI thread. Back-ends are keyed by id; engines_ caches one local instance per id,
 * lastUsed_ stamps every request for idle unloading, and downloads_, preparing_ and
 * preparingSince_ feed status() and the observers. Blocking steps (prepare, refresh, download,
 * unload) go through the BackgroundWork, and their continuations return through onUI, which checks
 * the alive_ token so a task arriving after the manager is gone does nothing. downloadTasks_ holds
 * a stop source per running download, so deleteModel can cancel it and leave the removal to the
 * completion handler.
 */
#include "engines/manager/ModelManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/common/OrvaneErrorLog.h"
#include "core/queries/CoreTexts.h"
#include "core/services/EngineCatalog.h"
#include "core/services/ModelChoice.h"

namespace orvane {

namespace {

// What the user is told, and what the log is told, about a failure. The log
// line never carries a server's message or a response body.
struct FailureTexts {
    std::string description;
    std::string details;
};

// Rethrows the captured exception to classify it: an OrvaneError gets its user text from CoreTexts
// and its log text from logDescription, any other std::exception uses what() for both, and
// anything else gets fixed fallback texts.
FailureTexts describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OrvaneError& e) {
        return {CoreTexts::errorDescription(e), logDescription(e)};
    } catch (const std::exception& e) {
        return {e.what(), e.what()};
    } catch (...) {
        return {"Неизвестная ошибка", "unknown"};
    }
}

// Only an OrvaneError of kind cancelled counts; any other exception, standard or not, gives false.
// The download handler uses it to tell a stop caused by deletion from a real failure.
bool isCancellation(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OrvaneError& e) {
        return e.kind() == OrvaneError::Case::cancelled;
    } catch (...) {
        return false;
    }
}

// A decode-while-recording session that keeps its engine alive: the session
// decodes through the engine until it ends, so the engine counts as in use
// (idle unloading passes it over) and is never freed under it.
class EngineHoldingSession final : public LiveChunkedTranscription {
public:
    EngineHoldingSession(std::shared_ptr<TranscriptionEngine> engine, std::unique_ptr<LiveChunkedTranscription> session)
        : engine_(std::move(engine))
        , session_(std::move(session))
    {
    }
    ~EngineHoldingSession() override { session_.reset(); } // the session goes before its engine

    // Every override forwards to the wrapped session unchanged; the wrapper adds only the engine
    // reference.
    std::string engineID() const override { return session_->engineID(); }
    void feed(std::span<const float> samples) override { session_->feed(samples); }
    Transcript finish(std::optional<std::span<const float>> recording, std::stop_token stop) override
    {
        return session_->finish(recording, stop);
    }
    void cancel() override { session_->cancel(); }
    ProgressHandler onProgress() const override { return session_->onProgress(); }
    void setOnProgress(ProgressHandler handler) override { session_->setOnProgress(std::move(handler)); }
    std::string report() const override { return session_->report(); }

private:
    // This extra reference raises the engine's use_count, which is what makes unloadIdle and
    // unloadInBackground pass it over while the session lives.
    std::shared_ptr<TranscriptionEngine> engine_;
    std::unique_ptr<LiveChunkedTranscription> session_;
};

} // namespace

// Maps each availability case one to one; the trailing return covers an enum value outside the
// listed cases, which the switch alone would fall out of.
ModelManager::Status ModelManager::Status::from(const EngineAvailability& availability)
{
    switch (availability.kind()) {
    case EngineAvailability::Case::readyWithNote: return readyWithNote(availability.text());
    case EngineAvailability::Case::unavailable: return unavailable(availability.text());
    case EngineAvailability::Case::ready: return ready();
    case EngineAvailability::Case::notDownloaded: return notDownloaded();
    case EngineAvailability::Case::needsKey: return needsKey();
    }
    return unavailable(availability.text());
}

// Indexes back-ends by info().id and skips null entries; a later back-end whose id is already
// present is dropped, because emplace does not overwrite.
ModelManager::ModelManager(std::vector<std::shared_ptr<EngineBackend>> backends, Scheduler& ui, BackgroundWork& work)
    : ui_(ui)
    , work_(work)
    , alive_(std::make_shared<Alive>(Alive{this}))
{
    for (auto& backend : backends) {
        if (!backend)
            continue;
        const std::string id = backend->info().id;
        backends_.emplace(id, std::move(backend));
    }
}

// Resetting alive_ first makes every pending onUI continuation find an expired token and do
// nothing; then each running download is asked to stop through its stop source. Background work
// already running is not waited for.
ModelManager::~ModelManager()
{
    alive_.reset();
    for (auto& [id, task] : downloadTasks_)
        task.stop.request_stop();
}

// The expired check only saves a post; the lock inside the posted closure is what decides, because
// the manager may be destroyed between posting and running.
void ModelManager::onUI(Scheduler& ui, std::weak_ptr<Alive> weak, std::function<void(ModelManager&)> task)
{
    if (weak.expired())
        return;
    ui.post([weak = std::move(weak), task = std::move(task)] {
        if (auto alive = weak.lock())
            task(*alive->manager);
    });
}

// Back-ends are only added in the constructor, so the raw pointer stays valid as long as the
// manager.
EngineBackend* ModelManager::backend(const std::string& id) const
{
    auto it = backends_.find(id);
    return it == backends_.end() ? nullptr : it->second.get();
}

// Precedence matters: a running download outranks preparing, and both outrank what the back-end
// reports. Unknown ids come out unavailable.
ModelManager::Status ModelManager::status(const std::string& id) const
{
    if (auto it = downloads_.find(id); it != downloads_.end())
        return Status::downloading(it->second.fraction);
    if (preparing_.contains(id))
        return Status::preparing();
    if (EngineBackend* b = backend(id))
        return Status::from(b->availability());
    return Status::unavailable("Неизвестный движок");
}

const EngineInfo* ModelManager::info(const std::string& id) const
{
    if (EngineBackend* b = backend(id))
        return &b->info();
    return EngineCatalog::info(id);
}

std::shared_ptr<TranscriptionEngine> ModelManager::engine(const std::string& id, const AppSettings& settings)
{
    // The use time is stamped before the lookup, even for unknown or cloud ids; unloadIdle reads
    // it only for ids that are in engines_.
    lastUsed_[id] = ui_.clock().uptime();
    EngineBackend* b = backend(id);
    if (!b)
        return nullptr;
    // Cloud engines are made afresh on each call and never cached, so idle unloading never sees
    // them.
    if (b->info().isCloud())
        return b->makeEngine(settings);
    if (auto it = engines_.find(id); it != engines_.end())
        return it->second;
    std::shared_ptr<TranscriptionEngine> made = b->makeEngine(settings);
    // A null result is not cached, so the next call tries to make the engine again.
    if (made)
        engines_[id] = made;
    return made;
}

std::optional<std::string> ModelManager::readyAlternative(
    const std::string& to, const std::optional<std::string>& fallback) const
{
    std::vector<std::string> candidates;
    if (fallback)
        candidates.push_back(*fallback);
    std::vector<EngineInfo> local = EngineCatalog::local();
    // stable_sort keeps catalog order among engines with an equal fallbackRank.
    std::stable_sort(local.begin(), local.end(),
        [](const EngineInfo& a, const EngineInfo& b) { return a.fallbackRank < b.fallbackRank; });
    for (const EngineInfo& row : local)
        candidates.push_back(row.id);
    // Example: to = A, fallback = B, local ranks C = 1 and A = 2 give candidates B, C, A; if B is
    // not usable, C is returned when usable, and A is skipped as the target. A fallback that is
    // also local may appear twice, which does no harm since the first usable hit returns.
    for (const std::string& id : candidates) {
        if (id == to || preparing_.contains(id))
            continue;
        if (status(id).isUsable())
            return id;
    }
    return std::nullopt;
}

std::shared_ptr<StreamingTranscriptionEngine> ModelManager::streamingEngine(const AppSettings& settings)
{
    // The active engine is tried first, then every catalog engine that supports streaming, so the
    // active one may be tried twice.
    std::vector<std::string> candidates{settings.recognition.activeEngineID};
    for (const EngineInfo& row : EngineCatalog::all())
        if (row.has(EngineCapabilities::supportsStreaming))
            candidates.push_back(row.id);
    for (const std::string& id : candidates) {
        const EngineInfo* row = info(id);
        // Capability is checked again here because the active engine was added without one.
        if (!row || !row->has(EngineCapabilities::supportsStreaming))
            continue;
        // Only plain ready qualifies; readyWithNote is passed over, unlike isUsable.
        if (status(id) != Status::ready())
            continue;
        // engine() caches the instance, so a ready candidate that is not a
        // StreamingTranscriptionEngine still ends up cached and stamped as used.
        if (auto streaming = std::dynamic_pointer_cast<StreamingTranscriptionEngine>(engine(id, settings)))
            return streaming;
    }
    return nullptr;
}

std::unique_ptr<LiveChunkedTranscription> ModelManager::liveTranscription(const AppSettings& settings)
{
    const RecognitionPrefs& recognition = settings.recognition;
    // Both decode-while-recording and VAD must be on; otherwise there is no session.
    if (!recognition.decodeWhileRecording || !recognition.useVAD)
        return nullptr;
    const std::string& id = recognition.activeEngineID;
    const EngineInfo* row = info(id);
    if (!row || !row->has(EngineCapabilities::decodesWhileRecording))
        return nullptr;
    if (row->isCloud() && !recognition.decodeWhileRecordingInCloud)
        return nullptr;
    if (status(id) != Status::ready() || preparing_.contains(id))
        return nullptr;
    std::shared_ptr<TranscriptionEngine> instance = engine(id, settings);
    // The raw cast pointer is used only to start the session; it stays valid because instance
    // holds a reference.
    auto* live = dynamic_cast<LiveChunkedEngine*>(instance.get());
    if (!live)
        return nullptr;
    TranscriptionOptions options;
    // The language is normalized against what this engine with its chosen model supports.
    const LanguageSupport support = EngineCatalog::languageSupport(id, ModelChoice::modelForEngine(settings, id));
    options.language = support.normalized(recognition.language);
    options.terms = settings.text.dictionary.terms();
    options.useVAD = true;
    std::unique_ptr<LiveChunkedTranscription> session = live->startLive(options);
    if (!session)
        return nullptr;
    // The wrapper takes over the instance reference so the engine outlives the session.
    return std::make_unique<EngineHoldingSession>(std::move(instance), std::move(session));
}

void ModelManager::prewarm(const std::string& id, const AppSettings& settings)
{
    // Only usable engines not already preparing are warmed, and cloud engines have nothing to
    // load.
    if (!status(id).isUsable() || preparing_.contains(id))
        return;
    const EngineInfo* row = info(id);
    if (!row || row->isCloud())
        return;
    // engine() caches the instance, so the prepared model is the one later transcriptions get.
    std::shared_ptr<TranscriptionEngine> instance = engine(id, settings);
    if (!instance)
        return;
    // Only needsCompile engines show as preparing; others are prepared in the background with no
    // status change.
    if (row->has(EngineCapabilities::needsCompile))
        setPreparing(id, true);

    const double started = ui_.clock().uptime();
    std::weak_ptr<Alive> weak = alive_;
    // The watchdog fires once after preparationWatchdogSeconds and only logs; it neither cancels
    // the preparation nor clears preparing_.
    ui_.after(preparationWatchdogSeconds, [weak, id] {
        auto alive = weak.lock();
        if (alive && alive->manager->preparing_.contains(id))
            CoreLog::error("Подготовка " + id + " идёт дольше 15 минут — похоже, зависла");
    });

    Scheduler& ui = ui_;
    // The closure holds its own instance reference, so unloadIdle treats the engine as held until
    // preparation ends. The UI scheduler is captured by reference and must outlive the pending
    // work.
    work_.start([&ui, weak, instance, id, started] {
        std::optional<std::string> failure;
        try {
            // A default-constructed stop_token can never be stopped, so preparation runs to its
            // end.
            instance->prepare(std::stop_token{});
        } catch (...) {
            failure = describe(std::current_exception()).details;
        }
        if (failure)
            CoreLog::error("Подготовка " + id + " не удалась: " + *failure);
        else
            CoreLog::info("Модель " + id + " готова к работе ("
                + std::to_string(static_cast<long long>(std::trunc(ui.clock().uptime() - started))) + " с)");
        // Preparing is cleared on the UI thread whether preparation failed or not; for an engine
        // never marked preparing it changes nothing.
        onUI(ui, weak, [id](ModelManager& manager) { manager.setPreparing(id, false); });
    });
}

void ModelManager::unloadIdle(std::int64_t minutes, const std::set<std::string>& keep)
{
    // Zero or negative minutes turn idle unloading off.
    if (minutes <= 0)
        return;
    // Example: uptime 1000 s and minutes 5 give cutOff 700; an engine last used at 650 is idle,
    // one used at 701 is not.
    const double cutOff = ui_.clock().uptime() - static_cast<double>(minutes) * 60;
    for (auto it = engines_.begin(); it != engines_.end();) {
        const auto used = lastUsed_.find(it->first);
        const bool idle = used == lastUsed_.end() || used->second < cutOff;
        // An instance someone still holds (a long transcription, a live
        // session) is in use, however long ago it was handed out.
        const bool held = it->second.use_count() > 1;
        if (keep.contains(it->first) || !idle || held) {
            ++it;
            continue;
        }
        // The cache's reference is moved out before the erase; since held was false it is the last
        // one, so unloadInBackground goes ahead.
        unloadInBackground(std::move(it->second));
        it = engines_.erase(it);
    }
}

void ModelManager::unloadInBackground(std::shared_ptr<TranscriptionEngine> instance)
{
    if (!instance)
        return;
    // Only the last holder unloads: a caller still decoding keeps the model
    // loaded, and its instance is freed when that caller lets go.
    if (instance.use_count() > 1)
        return;
    // The closure holds the last reference, so the instance is released once the background work
    // is done with the closure.
    work_.start([instance = std::move(instance)] { instance->unload(); });
}

void ModelManager::invalidate()
{
    for (auto& [id, b] : backends_)
        b->invalidate();
    // The revision bump tells observers to read statuses again now that the back-ends have
    // forgotten.
    bumpRevision();
}

void ModelManager::refreshStatuses(const AppSettings& settings)
{
    // The back-ends are copied as shared pointers so the background loop can keep using them after
    // the manager is gone.
    std::vector<std::shared_ptr<EngineBackend>> all;
    for (auto& [id, b] : backends_)
        all.push_back(b);
    std::weak_ptr<Alive> weak = alive_;
    Scheduler& ui = ui_;
    work_.start([&ui, weak, all = std::move(all), settings] {
        for (const auto& b : all) {
            // Checked between back-ends: once the manager is destroyed the loop stops early, but a
            // refresh already running finishes.
            if (weak.expired())
                return;
            b->refresh(settings, std::stop_token{});
        }
        // The revision grows once, after the last back-end, and not at all if the loop stopped
        // early.
        onUI(ui, weak, [](ModelManager& manager) { manager.bumpRevision(); });
    });
}

void ModelManager::download(const std::string& id, const AppSettings& settings)
{
    // downloads_ is the guard against a second download of the same id; it is set synchronously
    // below, before any work starts.
    if (downloads_.contains(id))
        return;
    auto found = backends_.find(id);
    if (found == backends_.end())
        return;
    std::shared_ptr<EngineBackend> b = found->second;
    // An empty progress entry makes status() report downloading at once.
    setDownload(id, DownloadProgress{});
    setLastError(std::nullopt);
    CoreLog::info("Скачиваю модель " + id);

    DownloadTask& task = downloadTasks_[id];
    // A fresh task replaces any leftover one, clearing deleteWhenDone and giving a new stop
    // source.
    task = DownloadTask{};
    const std::stop_token stop = task.stop.get_token();
    std::weak_ptr<Alive> weak = alive_;
    Scheduler& ui = ui_;
    // b is a shared copy, so the back-end stays alive for the download even if the manager goes
    // away.
    work_.start([&ui, weak, b, id, settings, stop] {
        // Progress reports hop to the UI thread and are dropped once the id has left downloads_,
        // so a late report cannot bring back a finished entry.
        auto progress = [&ui, weak, id](const DownloadProgress& report) {
            onUI(ui, weak, [id, report](ModelManager& manager) {
                if (manager.downloads_.contains(id))
                    manager.setDownload(id, report);
            });
        };
        std::exception_ptr failure;
        try {
            b->download(settings, progress, stop);
        } catch (...) {
            failure = std::current_exception();
        }
        onUI(ui, weak, [id, settings, failure](ModelManager& manager) {
            // The task was inserted when the download started and only this handler erases it, so
            // operator[] finds the existing entry.
            const bool deleteAfter = manager.downloadTasks_[id].deleteWhenDone;
            manager.downloadTasks_.erase(id);
            if (!failure) {
                CoreLog::info("Модель " + id + " скачана");
                manager.setDownload(id, std::nullopt);
                manager.bumpRevision();
                // A model deleted while its download still completed is removed now; otherwise it
                // is prewarmed straight away.
                if (deleteAfter)
                    manager.removeModelNow(id);
                else
                    manager.prewarm(id, settings);
                return;
            }
            manager.setDownload(id, std::nullopt);
            // Any failure other than a cancellation caused by deletion goes on to the error path
            // below.
            if (deleteAfter && isCancellation(failure)) {
                // Stopped because the user deleted the model: not a failure.
                manager.removeModelNow(id);
                return;
            }
            const FailureTexts texts = describe(failure);
            manager.setLastError("Не удалось скачать: " + texts.description);
            CoreLog::error("Загрузка " + id + ": " + texts.details);
            // A deletion requested during the download is still carried out after a real failure.
            if (deleteAfter)
                manager.removeModelNow(id);
        });
    });
}

std::optional<std::string> ModelManager::downloadNote(const std::string& id) const
{
    auto it = downloads_.find(id);
    return it == downloads_.end() ? std::nullopt : it->second.note;
}

void ModelManager::deleteModel(const std::string& id)
{
    if (auto running = downloadTasks_.find(id); running != downloadTasks_.end()) {
        // Removing files under a running download would leave a half-written
        // model behind: stop it, and remove the model once it has ended.
        running->second.deleteWhenDone = true;
        running->second.stop.request_stop();
        return;
    }
    removeModelNow(id);
}

void ModelManager::removeModelNow(const std::string& id)
{
    // unloadInBackground leaves the instance to a caller that still holds it; the files are
    // deleted regardless.
    if (auto it = engines_.find(id); it != engines_.end()) {
        unloadInBackground(std::move(it->second));
        engines_.erase(it);
    }
    if (EngineBackend* b = backend(id)) {
        try {
            b->deleteModel();
        } catch (...) {
            // A failed deletion becomes the last error, and the revision is bumped all the same.
            setLastError(describe(std::current_exception()).description);
        }
    }
    bumpRevision();
}

void ModelManager::setLastError(std::optional<std::string> error)
{
    // Equal values are ignored so observers hear only real changes.
    if (lastError_ == error)
        return;
    lastError_ = std::move(error);
    notify(Field::lastError);
}

std::vector<std::string> ModelManager::cachedEngineIDs() const
{
    std::vector<std::string> ids;
    for (const auto& [id, instance] : engines_)
        ids.push_back(id);
    return ids;
}

ModelManager::ObserverId ModelManager::addObserver(Observer observer)
{
    return observers_.add(std::move(observer));
}

void ModelManager::removeObserver(ObserverId id)
{
    observers_.remove(id);
}

void ModelManager::notify(Field field)
{
    observers_.notify(field);
}

void ModelManager::bumpRevision()
{
    ++revision_;
    notify(Field::revision);
}

// Notifies only on a real change: clearing an absent entry or writing equal progress does nothing.
void ModelManager::setDownload(const std::string& id, std::optional<DownloadProgress> progress)
{
    auto it = downloads_.find(id);
    if (!progress) {
        if (it == downloads_.end())
            return;
        downloads_.erase(it);
    } else {
        if (it != downloads_.end() && it->second == *progress)
            return;
        downloads_[id] = std::move(*progress);
    }
    notify(Field::downloads);
}

void ModelManager::setPreparing(const std::string& id, bool on)
{
    if (on) {
        if (preparing_.insert(id).second)
            notify(Field::preparing);
        // The start time is restamped and preparingSince notified on every call with on, even when
        // the id was already preparing.
        preparingSince_[id] = ui_.clock().uptime();
        notify(Field::preparingSince);
        return;
    }
    if (preparing_.erase(id) > 0)
        notify(Field::preparing);
    if (preparingSince_.erase(id) > 0)
        notify(Field::preparingSince);
}

} // namespace orvane
