#pragma once

// The one place where a speech-engine id becomes a usable engine: statuses for
// every screen, engine instances for every transcription, the ready
// substitute, the live-preview and decode-while-recording engines, prewarming,
// idle unloading, and model downloads and deletion.
//
// Used on the UI thread only; the UI scheduler it is given is where the
// results of background work come back. Observers hear of every real change of
// an observed field (downloads, preparing, preparingSince, lastError,
// revision).
//
// Engine instances are shared: a caller keeps its instance for as long as it
// decodes with it, and the manager never unloads or frees an instance that a
// caller still holds.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "core/common/ObserverList.h"
#include "core/common/Scheduler.h"
#include "core/settings/AppSettings.h"
#include "core/text/LiveChunkedTranscription.h"
#include "core/text/StreamingTranscription.h"
#include "engines/common/EngineBackend.h"
#include "engines/manager/BackgroundWork.h"

namespace orvane {

class ModelManager {
public:
    // The readiness of one engine, as every part of the application shows it.
    class Status {
    public:
        enum class Case { ready, readyWithNote, downloading, preparing, notDownloaded, needsKey, unavailable };

        static Status ready() { return {Case::ready, {}, 0}; }
        static Status readyWithNote(std::string note) { return {Case::readyWithNote, std::move(note), 0}; }
        static Status downloading(double fraction) { return {Case::downloading, {}, fraction}; }
        static Status preparing() { return {Case::preparing, {}, 0}; }
        static Status notDownloaded() { return {Case::notDownloaded, {}, 0}; }
        static Status needsKey() { return {Case::needsKey, {}, 0}; }
        static Status unavailable(std::string reason) { return {Case::unavailable, std::move(reason), 0}; }
        static Status from(const EngineAvailability& availability);

        Case kind() const { return kind_; }
        // The note of readyWithNote or the reason of unavailable; else empty.
        const std::string& text() const { return text_; }
        // The fraction of downloading; else 0.
        double fraction() const { return fraction_; }
        bool isUsable() const { return kind_ == Case::ready || kind_ == Case::readyWithNote; }

        friend bool operator==(const Status&, const Status&) = default;

    private:
        Status(Case kind, std::string text, double fraction)
            : kind_(kind)
            , text_(std::move(text))
            , fraction_(fraction)
        {
        }
        Case kind_;
        std::string text_;
        double fraction_;
    };

    enum class Field { downloads, preparing, preparingSince, lastError, revision };
    using Observer = ObserverList<Field>::Observer;
    using ObserverId = ObserverList<Field>::Id;

    // Seconds after which a preparation that has not ended is reported.
    static constexpr double preparationWatchdogSeconds = 900;

    // `ui` runs the continuations on the UI thread; `work` runs the blocking
    // parts (downloads, preparation, unloading, refreshes).
    ModelManager(std::vector<std::shared_ptr<EngineBackend>> backends, Scheduler& ui, BackgroundWork& work);
    ~ModelManager();

    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;

    Status status(const std::string& id) const;
    // The back-end's catalog row, else the catalog's; nullptr when neither knows the id.
    const EngineInfo* info(const std::string& id) const;
    // The instance to transcribe with: a fresh one for a cloud engine, the
    // cached one for the others; nullptr when the engine cannot be made.
    std::shared_ptr<TranscriptionEngine> engine(const std::string& id, const AppSettings& settings);
    // A usable engine other than `to`: the fallback first, then the engines on
    // this computer by their fallback rank.
    std::optional<std::string> readyAlternative(
        const std::string& to, const std::optional<std::string>& fallback) const;
    // The engine for the live preview, or nullptr.
    std::shared_ptr<StreamingTranscriptionEngine> streamingEngine(const AppSettings& settings);
    // A started decode-while-recording session on the active engine, or nullptr.
    std::unique_ptr<LiveChunkedTranscription> liveTranscription(const AppSettings& settings);
    // Loads and, where needed, prepares an engine in the background.
    void prewarm(const std::string& id, const AppSettings& settings);
    // Unloads cached engines idle for longer than `minutes` that nobody holds,
    // except those in `keep`.
    void unloadIdle(std::int64_t minutes, const std::set<std::string>& keep);
    // Makes every back-end forget what it remembered.
    void invalidate();
    // Asks every back-end, one after another, to look again; the revision
    // grows once they all have.
    void refreshStatuses(const AppSettings& settings);

    // Starts the download of an engine's model (ignored while one runs).
    void download(const std::string& id, const AppSettings& settings);
    // The note of the running download, if it has one.
    std::optional<std::string> downloadNote(const std::string& id) const;
    // Removes the model of an engine. A download of it that is still running
    // is stopped first, and the model is removed once it has ended, so that a
    // half-written model never stays behind.
    void deleteModel(const std::string& id);

    const std::map<std::string, DownloadProgress>& downloads() const { return downloads_; }
    const std::set<std::string>& preparing() const { return preparing_; }
    // Monotonic seconds (the scheduler clock's uptime) at which each preparation began.
    const std::map<std::string, double>& preparingSince() const { return preparingSince_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    void setLastError(std::optional<std::string> error);
    int revision() const { return revision_; }
    // Ids of the engines cached now.
    std::vector<std::string> cachedEngineIDs() const;

    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

private:
    struct Alive {
        ModelManager* manager;
    };
    struct DownloadTask {
        std::stop_source stop;
        bool deleteWhenDone = false;
    };

    EngineBackend* backend(const std::string& id) const;
    void notify(Field field);
    void bumpRevision();
    void setDownload(const std::string& id, std::optional<DownloadProgress> progress);
    void setPreparing(const std::string& id, bool on);
    void unloadInBackground(std::shared_ptr<TranscriptionEngine> instance);
    void removeModelNow(const std::string& id);
    // Runs `task` on the UI thread if the manager still exists then; touches
    // nothing of a manager that is gone.
    static void onUI(Scheduler& ui, std::weak_ptr<Alive> weak, std::function<void(ModelManager&)> task);

    Scheduler& ui_;
    BackgroundWork& work_;
    std::map<std::string, std::shared_ptr<EngineBackend>> backends_;
    std::map<std::string, DownloadProgress> downloads_;
    std::set<std::string> preparing_;
    std::map<std::string, double> preparingSince_;
    std::optional<std::string> lastError_;
    int revision_ = 0;
    std::map<std::string, std::shared_ptr<TranscriptionEngine>> engines_;
    std::map<std::string, double> lastUsed_;
    std::map<std::string, DownloadTask> downloadTasks_;
    ObserverList<Field> observers_;
    std::shared_ptr<Alive> alive_;
};

} // namespace orvane
