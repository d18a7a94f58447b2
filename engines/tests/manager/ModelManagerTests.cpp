/*
 * Tests for ModelManager, run against fake back-ends and engines and two hand-driven schedulers:
 * `ui` stands for the UI thread and `work` for background jobs. Nothing runs until a test calls
 * `work.runAll()`, `ui.runPending()` or `ui.advance()`, so each test decides in what order
 * background work and its hop back to the UI happen. FakeBackend counts every download, delete,
 * make, refresh and invalidation, and keeps weak pointers to the engines it made, so a test can
 * tell when the manager has let an instance go. LogCapture collects core log lines so tests can
 * compare them whole. Each test makes a manager, calls an action, runs the queues, then checks
 * status, revision, cache and log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/engine/EngineID.h"
#include "core/queries/CoreTexts.h"
#include "core/services/EngineCatalog.h"
#include "engines/manager/ModelManager.h"

using namespace orvane;
using Status = ModelManager::Status;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// An engine that counts its preparations and unloads.
class FakeEngine : public TranscriptionEngine {
public:
    // A plain engine whose id and display name are both the id it is given, so log lines and cache
    // listings show the catalog id.
    explicit FakeEngine(std::string id)
        : id_(std::move(id))
    {
    }
    std::string id() const override { return id_; }
    std::string displayName() const override { return id_; }
    bool isLocal() const override { return true; }
    // Counts the call before it may throw, so a failed preparation still shows as one attempt; the
    // thrown modelNotInstalled is what the failed-preparation test expects to find in the log.
    void prepare(std::stop_token) override
    {
        ++prepares;
        if (failPrepare)
            throw OrvaneError::modelNotInstalled("weights");
    }
    Transcript transcribe(const AudioClip&, const TranscriptionOptions&, std::stop_token) override { return {}; }
    void unload() override { ++unloads; }

    // Read by tests after the queued work has run, to tell how often the manager prepared or
    // unloaded this instance.
    std::atomic<int> prepares{0};
    std::atomic<int> unloads{0};
    bool failPrepare = false;

private:
    std::string id_;
};

// Counts as a streaming engine by its type alone; it never opens a session, because the tests only
// check which engine streamingEngine hands back.
class FakeStreamingEngine : public StreamingTranscriptionEngine {
public:
    std::string id() const override { return "streaming"; }
    std::string displayName() const override { return "streaming"; }
    bool isLocal() const override { return true; }
    Transcript transcribe(const AudioClip&, const TranscriptionOptions&, std::stop_token) override { return {}; }
    std::unique_ptr<StreamingTranscriptionSession> startStreaming(const TranscriptionOptions&, std::stop_token) override
    {
        return nullptr;
    }
};

// Keeps the options it was started with; every other call does nothing and returns an empty value.
class FakeLiveSession : public LiveChunkedTranscription {
public:
    explicit FakeLiveSession(TranscriptionOptions options)
        : options(std::move(options))
    {
    }
    std::string engineID() const override { return "live"; }
    void feed(std::span<const float>) override { }
    Transcript finish(std::optional<std::span<const float>>, std::stop_token) override { return {}; }
    void cancel() override { }
    ProgressHandler onProgress() const override { return {}; }
    void setOnProgress(ProgressHandler) override { }
    std::string report() const override { return {}; }
    TranscriptionOptions options;
};

// Writes the options given to startLive into `*seen` when a pointer was passed. FakeBackend passes
// its `lastLive`, so a test can read the options the manager built for the session.
class FakeLiveEngine : public LiveChunkedEngine {
public:
    explicit FakeLiveEngine(std::optional<TranscriptionOptions>* seen = nullptr)
        : seen_(seen)
    {
    }
    std::string id() const override { return "live"; }
    std::string displayName() const override { return "live"; }
    bool isLocal() const override { return true; }
    Transcript transcribe(const AudioClip&, const TranscriptionOptions&, std::stop_token) override { return {}; }
    std::unique_ptr<LiveChunkedTranscription> startLive(const TranscriptionOptions& options) override
    {
        if (seen_)
            *seen_ = options;
        return std::make_unique<FakeLiveSession>(options);
    }

private:
    // May be null, in which case startLive records nothing.
    std::optional<TranscriptionOptions>* seen_;
};

// A back-end whose availability is a public field that tests change between calls, so one manager
// can be tried against several states in turn.
class FakeBackend : public EngineBackend {
public:
    enum class Makes { plain, streaming, live, nothing };

    explicit FakeBackend(EngineInfo info, EngineAvailability availability = EngineAvailability::ready())
        : info_(std::move(info))
        , availability_(std::move(availability))
    {
    }
    // The id must be in EngineCatalog, because the catalog result is dereferenced without a check.
    static std::shared_ptr<FakeBackend> of(std::string_view id, EngineAvailability a = EngineAvailability::ready())
    {
        return std::make_shared<FakeBackend>(*EngineCatalog::info(id), std::move(a));
    }

    const EngineInfo& info() const override { return info_; }
    EngineAvailability availability() override { return availability_; }
    // The order matters: progress for each fraction in `reports` is sent first, then a stop
    // request turns into a cancellation, then the scripted failure is thrown. Only a download that
    // gets through all three becomes ready. The deletion test uses this to get a download that
    // ends as cancelled.
    void download(const AppSettings&, ProgressHandler progress, std::stop_token stop) override
    {
        ++downloads;
        for (double f : reports)
            progress(DownloadProgress{f, std::nullopt});
        if (stop.stop_requested())
            throw OrvaneError::cancelled();
        if (failDownload)
            throw downloadFailure;
        availability_ = EngineAvailability::ready();
    }
    // Counts the attempt before it may throw, so a failed delete still shows in `deletes`; only a
    // successful one goes back to notDownloaded.
    void deleteModel() override
    {
        ++deletes;
        if (failDelete)
            throw OrvaneError::storage("read-only folder");
        availability_ = EngineAvailability::notDownloaded();
    }
    // Counts every call, including those that make nothing, so tests can see whether a failed make
    // was retried or a state was passed over without making an instance.
    std::shared_ptr<TranscriptionEngine> makeEngine(const AppSettings&) override
    {
        ++made;
        switch (makes) {
        case Makes::plain: {
            auto engine = std::make_shared<FakeEngine>(info_.id);
            lastMade = engine;
            return engine;
        }
        case Makes::streaming: return std::make_shared<FakeStreamingEngine>();
        case Makes::live: {
            auto engine = std::make_shared<FakeLiveEngine>(&lastLive);
            lastLiveEngine = engine;
            return engine;
        }
        // A null engine lets tests check that a failed make is never cached.
        case Makes::nothing: return nullptr;
        }
        return nullptr;
    }
    void refresh(const AppSettings&, std::stop_token) override { ++refreshes; }
    void invalidate() override { ++invalidations; }

    EngineInfo info_;
    EngineAvailability availability_;
    Makes makes = Makes::plain;
    std::vector<double> reports;
    bool failDownload = false;
    OrvaneError downloadFailure = OrvaneError::network("connection reset");
    bool failDelete = false;
    int downloads = 0, deletes = 0, made = 0, refreshes = 0, invalidations = 0;
    // Weak pointers so these references do not keep the engines alive; `expired()` then shows
    // whether the manager and its sessions have let go.
    std::weak_ptr<FakeEngine> lastMade;
    std::optional<TranscriptionOptions> lastLive;
    std::weak_ptr<TranscriptionEngine> lastLiveEngine;
};

// Log lines written through the core log while a test runs.
class LogCapture {
public:
    // Sends each core log line into `lines`, with "E " for error level and "I " for every other
    // level, so tests can compare whole lines.
    LogCapture()
    {
        CoreLog::setSink([this](CoreLog::Level level, std::string_view line) {
            lines.push_back(std::string(level == CoreLog::Level::error ? "E " : "I ") + std::string(line));
        });
    }
    // Puts back an empty sink, so lines logged after this capture is gone are not written into it.
    ~LogCapture() { CoreLog::setSink({}); }
    std::vector<std::string> lines;
};

// Managers are made inside each test body, so they are destroyed before the schedulers, settings
// and log capture they were given.
struct ManagerFixture : testing::Test {
    std::unique_ptr<ModelManager> make(std::vector<std::shared_ptr<FakeBackend>> backends)
    {
        // Turns the fake back-end pointers into the base-class pointers the manager takes; the
        // test keeps its typed pointers to script and inspect them.
        std::vector<std::shared_ptr<EngineBackend>> list(backends.begin(), backends.end());
        return std::make_unique<ModelManager>(std::move(list), ui, work);
    }
    ManualScheduler ui;
    ManualWork work;
    AppSettings settings;
    LogCapture log;
};

// Catalog ids turned into strings once, for comparing and for building argument lists.
const std::string whisper{EngineID::whisperTurboCompact};
const std::string parakeet{EngineID::parakeetV3};
const std::string systemSpeech{EngineID::appleSpeech};
const std::string openAI{EngineID::openAI};
const std::string groq{EngineID::groq};

} // namespace

TEST_F(ManagerFixture, StatusPrecedenceAndUnknownEngines)
{
    auto w = FakeBackend::of(whisper, EngineAvailability::notDownloaded());
    w->reports = {0.25};
    auto manager = make({w});
    // An id with no back-end is unavailable as a status, yet `info` still answers it from the
    // catalog for known ids.
    EXPECT_EQ(manager->status(whisper), Status::notDownloaded());
    EXPECT_EQ(manager->status("nope"), Status::unavailable("Неизвестный движок"));
    EXPECT_EQ(manager->info("nope"), nullptr);
    ASSERT_NE(manager->info(openAI), nullptr) << "an id without a back-end is still answered from the catalog";
    EXPECT_EQ(manager->info(openAI)->name, "OpenAI");

    manager->download(whisper, settings);
    // The status turns to downloading at 0 as soon as the download is requested, even though the
    // 0.25 report is queued and not yet run.
    EXPECT_EQ(manager->status(whisper), Status::downloading(0));
    EXPECT_EQ(Status::readyWithNote("a"), Status::readyWithNote("a"));
    EXPECT_NE(Status::readyWithNote("a"), Status::readyWithNote("b"));
}

TEST_F(ManagerFixture, CloudInstancesAreFreshAndLocalOnesCached)
{
    auto cloud = FakeBackend::of(openAI);
    auto local = FakeBackend::of(parakeet);
    auto broken = FakeBackend::of(whisper);
    broken->makes = FakeBackend::Makes::nothing;
    auto manager = make({cloud, local, broken});

    auto c1 = manager->engine(openAI, settings);
    auto c2 = manager->engine(openAI, settings);
    // Cloud engines are built fresh on every request, while the local one is built once and then
    // reused.
    EXPECT_NE(c1, c2);
    auto l1 = manager->engine(parakeet, settings);
    EXPECT_EQ(l1, manager->engine(parakeet, settings));
    EXPECT_EQ(local->made, 1);
    EXPECT_EQ(manager->engine(whisper, settings), nullptr);
    EXPECT_EQ(manager->engine(whisper, settings), nullptr);
    EXPECT_EQ(broken->made, 2) << "an engine that could not be made is not cached";
    EXPECT_EQ(manager->engine("nope", settings), nullptr);
    EXPECT_THAT(manager->cachedEngineIDs(), ElementsAre(parakeet));
}

TEST_F(ManagerFixture, ReadyAlternative)
{
    // Fallback ranks: Parakeet 0, compact Whisper 10, full 12, small 20, systemSpeech 30.
    auto p = FakeBackend::of(parakeet);
    auto w = FakeBackend::of(whisper);
    auto s = FakeBackend::of(systemSpeech, EngineAvailability::readyWithNote("заметка"));
    auto cloud = FakeBackend::of(openAI);
    auto noKey = FakeBackend::of(groq, EngineAvailability::needsKey());
    auto manager = make({p, w, s, cloud, noKey});

    // With no fallback asked for, the lowest-ranked usable engine other than the current one wins:
    // from Whisper (10) that is Parakeet (0), and from Parakeet it is Whisper.
    EXPECT_EQ(manager->readyAlternative(whisper, std::nullopt), parakeet);
    EXPECT_EQ(manager->readyAlternative(parakeet, std::nullopt), whisper);
    EXPECT_EQ(manager->readyAlternative(whisper, openAI), openAI) << "a ready cloud fallback comes first";
    EXPECT_EQ(manager->readyAlternative(whisper, whisper), parakeet) << "a fallback equal to the engine is skipped";
    EXPECT_EQ(manager->readyAlternative(whisper, groq), parakeet) << "a fallback without a key is skipped";

    // Once Parakeet is not downloaded and Whisper needs a key, only the system recogniser (rank
    // 30) is left, and its readyWithNote still counts as usable.
    p->availability_ = EngineAvailability::notDownloaded();
    w->availability_ = EngineAvailability::needsKey();
    EXPECT_EQ(manager->readyAlternative(whisper, std::nullopt), systemSpeech) << "readyWithNote counts as usable";
    s->availability_ = EngineAvailability::unavailable("нет");
    // From OpenAI nothing is left: OpenAI is the engine itself, Groq still needs a key, and every
    // local engine is now unusable.
    EXPECT_EQ(manager->readyAlternative(openAI, std::nullopt), std::nullopt);
}

TEST_F(ManagerFixture, AnEngineBeingPreparedIsPassedOver)
{
    auto p = FakeBackend::of(parakeet);
    auto w = FakeBackend::of(whisper);
    auto manager = make({p, w});
    // prewarm marks the engine as preparing at once, before its job runs. While it is marked, it
    // is neither offered as a fallback nor used for a live session.
    manager->prewarm(parakeet, settings);
    EXPECT_EQ(manager->status(parakeet), Status::preparing());
    EXPECT_EQ(manager->readyAlternative(whisper, parakeet), std::nullopt);
    settings.recognition.activeEngineID = parakeet;
    p->makes = FakeBackend::Makes::live;
    EXPECT_EQ(manager->liveTranscription(settings), nullptr);
}

// Unlike the fallback choice, streaming takes only an exactly ready engine: the active custom
// engine is readyWithNote and so is skipped, and streaming falls through to the system recogniser.
TEST_F(ManagerFixture, StreamingEngineNeedsExactlyReady)
{
    EngineInfo custom = *EngineCatalog::info(whisper);
    custom.id = "custom.streaming";
    custom.capabilities = EngineCapabilities{EngineCapabilities::supportsStreaming};
    auto active = std::make_shared<FakeBackend>(custom, EngineAvailability::readyWithNote("заметка"));
    active->makes = FakeBackend::Makes::streaming;
    auto s = FakeBackend::of(systemSpeech);
    s->makes = FakeBackend::Makes::streaming;
    auto manager = make({active, s});
    settings.recognition.activeEngineID = custom.id;

    EXPECT_NE(manager->streamingEngine(settings), nullptr);
    EXPECT_EQ(active->made, 0) << "readyWithNote is passed over without making an instance";
    EXPECT_EQ(s->made, 1);

    // With the system recogniser also only readyWithNote, no candidate is left and no engine is
    // returned.
    s->availability_ = EngineAvailability::readyWithNote("нет");
    EXPECT_EQ(manager->streamingEngine(settings), nullptr);
}

// The system back-end here makes a plain engine, so no streaming engine is returned; the instance
// made while trying it stays in the cache.
TEST_F(ManagerFixture, StreamingCandidateThatIsNotStreamingIsStillCached)
{
    auto s = FakeBackend::of(systemSpeech);
    auto manager = make({s});
    settings.recognition.activeEngineID = systemSpeech;
    EXPECT_EQ(manager->streamingEngine(settings), nullptr);
    EXPECT_THAT(manager->cachedEngineIDs(), ElementsAre(systemSpeech));
}

TEST_F(ManagerFixture, LiveTranscriptionConditions)
{
    auto p = FakeBackend::of(parakeet);
    p->makes = FakeBackend::Makes::live;
    auto cloud = FakeBackend::of(openAI);
    cloud->makes = FakeBackend::Makes::live;
    auto manager = make({p, cloud});
    settings.recognition.activeEngineID = parakeet;
    settings.recognition.language = LanguageSet::russianEnglish();
    settings.text.dictionary.addTerm("Kubernetes");

    auto session = manager->liveTranscription(settings);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(p->lastLive);
    // The options the manager hands to startLive come from settings: voice detection on,
    // dictionary terms passed on, and the language narrowed by what Parakeet supports.
    const TranscriptionOptions& options = *p->lastLive;
    EXPECT_TRUE(options.useVAD);
    EXPECT_THAT(options.terms, ElementsAre("Kubernetes"));
    EXPECT_EQ(options.language, EngineCatalog::languageSupport(parakeet, "").normalized(LanguageSet::russianEnglish()));

    struct Case {
        const char* name;
        void (*change)(AppSettings&);
    };
    // Each case changes one setting away from the working setup, and each on its own is enough to
    // give no live session.
    const Case offCases[] = {
        {"voice detection off", [](AppSettings& s) { s.recognition.useVAD = false; }},
        {"decoding while recording off", [](AppSettings& s) { s.recognition.decodeWhileRecording = false; }},
        {"cloud without decoding in the cloud", [](AppSettings& s) { s.recognition.activeEngineID = openAI; }},
        {"unknown engine", [](AppSettings& s) { s.recognition.activeEngineID = "nope"; }},
    };
    for (const Case& c : offCases) {
        SCOPED_TRACE(c.name);
        AppSettings changed = settings;
        c.change(changed);
        EXPECT_EQ(manager->liveTranscription(changed), nullptr);
    }
    // A cloud engine decodes while recording only when the separate cloud setting is on.
    settings.recognition.activeEngineID = openAI;
    settings.recognition.decodeWhileRecordingInCloud = true;
    EXPECT_NE(manager->liveTranscription(settings), nullptr);
}

TEST_F(ManagerFixture, PrewarmDoesNothingForCloudOrUnusableEngines)
{
    auto cloud = FakeBackend::of(openAI);
    auto missing = FakeBackend::of(whisper, EngineAvailability::notDownloaded());
    auto keyless = FakeBackend::of(groq, EngineAvailability::needsKey());
    auto manager = make({cloud, missing, keyless});
    // None of these ids should queue work, mark preparation or make an instance: cloud engines,
    // engines that are not downloaded, engines that need a key, and unknown ids.
    for (const std::string& id : {openAI, whisper, groq, std::string("nope")})
        manager->prewarm(id, settings);
    EXPECT_EQ(work.waiting(), 0u);
    EXPECT_TRUE(manager->preparing().empty());
    EXPECT_EQ(cloud->made + missing->made + keyless->made, 0);
}

TEST_F(ManagerFixture, PrewarmWithoutCompileNeedsNoMarkAndTheWatchdogStaysQuiet)
{
    // This engine is never marked as preparing, yet one job still runs and prepares the instance
    // once. Its log line reads 0 s because the clock had not moved when the job ran, and the 2000
    // s advance shows that no watchdog was armed.
    auto s = FakeBackend::of(systemSpeech); // the systemSpeech recogniser needs no preparation
    auto manager = make({s});
    manager->prewarm(systemSpeech, settings);
    EXPECT_TRUE(manager->preparing().empty());
    ASSERT_EQ(work.runAll(), 1);
    EXPECT_EQ(s->lastMade.lock()->prepares, 1);
    ui.advance(2000);
    EXPECT_THAT(log.lines, ElementsAre("I Модель apple.speech готова к работе (0 с)"));
}

TEST_F(ManagerFixture, PreparationWatchdogReportsOnlyAtNineHundredSeconds)
{
    // The preparation ends at exactly the given number of seconds; 899 ends before the 900 s
    // watchdog, and 900 meets it.
    for (double seconds : {899.0, 900.0}) {
        SCOPED_TRACE(seconds);
        log.lines.clear();
        auto p = FakeBackend::of(parakeet);
        auto manager = make({p});
        std::vector<ModelManager::Field> changes;
        manager->addObserver([&](ModelManager::Field f) { changes.push_back(f); });
        manager->prewarm(parakeet, settings);
        EXPECT_EQ(manager->status(parakeet), Status::preparing());
        EXPECT_EQ(manager->preparingSince().count(parakeet), 1u);
        manager->prewarm(parakeet, settings);
        EXPECT_EQ(work.waiting(), 1u) << "a second prewarm while marked does nothing";

        // The clock is moved to one second short of the limit with timers run, then the last
        // second is added without running them. That leaves the order of the next two steps to
        // decide whether the job or the watchdog goes first.
        ui.advance(seconds - 1);
        EXPECT_TRUE(log.lines.empty());
        ui.manualClock().advance(1);
        if (seconds == 899.0) {
            work.runAll(); // the preparation ends at 899 s
            ui.advance(0);
            ui.advance(10);
            EXPECT_THAT(log.lines, ElementsAre("I Модель local.parakeet.v3 готова к работе (899 с)"));
        } else {
            // At 900 s the watchdog's timer runs before the job, so its error line comes first and
            // the ready line still reports 900 s.
            ui.advance(0); // the watchdog fires first
            work.runAll();
            ui.advance(10);
            EXPECT_THAT(log.lines,
                ElementsAre("E Подготовка local.parakeet.v3 идёт дольше 15 минут — похоже, зависла",
                    "I Модель local.parakeet.v3 готова к работе (900 с)"));
        }
        EXPECT_EQ(manager->status(parakeet), Status::ready());
        EXPECT_TRUE(manager->preparingSince().empty());
        // Both fields are announced once when preparation is marked and once when it is cleared,
        // in this order.
        EXPECT_THAT(changes,
            ElementsAre(ModelManager::Field::preparing, ModelManager::Field::preparingSince,
                ModelManager::Field::preparing, ModelManager::Field::preparingSince));
    }
}

TEST_F(ManagerFixture, AFailedPreparationIsLoggedAndTheEngineStaysCached)
{
    auto p = FakeBackend::of(parakeet);
    auto manager = make({p});
    // The instance is taken from the cache before the prewarm, so prewarm prepares this same
    // object and its failPrepare flag applies.
    auto instance = std::static_pointer_cast<FakeEngine>(manager->engine(parakeet, settings));
    instance->failPrepare = true;
    manager->prewarm(parakeet, settings);
    work.runAll();
    ui.runPending();
    // The failure is logged with the error's name and its text, the preparing mark is cleared, and
    // the failed engine stays cached.
    EXPECT_THAT(
        log.lines, ElementsAre("E Подготовка local.parakeet.v3 не удалась: OrvaneError.modelNotInstalled(weights)"));
    EXPECT_TRUE(manager->preparing().empty());
    EXPECT_THAT(manager->cachedEngineIDs(), ElementsAre(parakeet));
}

TEST_F(ManagerFixture, IdleUnloading)
{
    auto p = FakeBackend::of(parakeet);
    auto w = FakeBackend::of(whisper);
    auto s = FakeBackend::of(systemSpeech);
    auto manager = make({p, w, s});
    manager->engine(parakeet, settings);
    manager->engine(whisper, settings);
    manager->engine(systemSpeech, settings);
    // Time is counted in seconds here, while unloadIdle takes minutes: 30 * 60 s puts all three
    // last uses exactly at a 30-minute cut-off.
    ui.advance(30 * 60); // parakeet, whisper and systemSpeech last used exactly at the cut-off of 30 minutes

    // Cut-offs of 0 and -5 unload nothing, and at 30 a use exactly at the cut-off still counts as
    // recent.
    manager->unloadIdle(0, {});
    manager->unloadIdle(-5, {});
    manager->unloadIdle(30, {});
    EXPECT_EQ(manager->cachedEngineIDs().size(), 3u) << "a use exactly at the cut-off keeps the engine";

    ui.advance(1);
    // One second later, parakeet and Whisper are past the cut-off and go, while the listed system
    // recogniser is kept; the two unloads run as two queued jobs.
    manager->unloadIdle(30, {systemSpeech});
    EXPECT_THAT(manager->cachedEngineIDs(), ElementsAre(systemSpeech));
    auto unloadedWhisper = w->lastMade;
    EXPECT_EQ(work.runAll(), 2);
    EXPECT_TRUE(unloadedWhisper.expired()) << "an unloaded instance nobody holds is freed";
    EXPECT_EQ(manager->engine(whisper, settings) == nullptr, false);
    EXPECT_EQ(w->made, 2) << "the next request builds a new instance";
}

TEST_F(ManagerFixture, IdleUnloadingNeverUnloadsAnInstanceStillInUse)
{
    auto p = FakeBackend::of(parakeet);
    auto manager = make({p});
    // A long file transcription holds its instance.
    std::shared_ptr<TranscriptionEngine> held = manager->engine(parakeet, settings);
    ui.advance(3600);
    manager->unloadIdle(1, {});
    EXPECT_THAT(manager->cachedEngineIDs(), ElementsAre(parakeet));
    EXPECT_EQ(work.waiting(), 0u);

    held.reset();
    manager->unloadIdle(1, {});
    EXPECT_TRUE(manager->cachedEngineIDs().empty());
    auto weak = p->lastMade;
    work.runAll();
    EXPECT_TRUE(weak.expired());
}

TEST_F(ManagerFixture, ARunningLiveSessionKeepsItsEngineLoaded)
{
    auto p = FakeBackend::of(parakeet);
    p->makes = FakeBackend::Makes::live;
    auto manager = make({p});
    settings.recognition.activeEngineID = parakeet;
    auto session = manager->liveTranscription(settings);
    ASSERT_NE(session, nullptr);
    ui.advance(3600);
    manager->unloadIdle(1, {});
    // The live session keeps its engine in use, so idle unloading passes it over. Deleting the
    // model does not free the engine either; it goes only when the session is dropped.
    EXPECT_THAT(manager->cachedEngineIDs(), ElementsAre(parakeet)) << "the session still decodes through it";
    manager->deleteModel(parakeet);
    work.runAll();
    EXPECT_FALSE(p->lastLiveEngine.expired()) << "a deleted model's engine lives until its session ends";
    session.reset();
    EXPECT_TRUE(p->lastLiveEngine.expired());
}

TEST_F(ManagerFixture, InvalidateAndRefreshBumpTheRevision)
{
    auto empty = make({});
    // Even a manager with no back-ends bumps its revision on invalidate; with back-ends,
    // invalidate reaches every back-end once.
    empty->invalidate();
    EXPECT_EQ(empty->revision(), 1);

    auto p = FakeBackend::of(parakeet);
    auto w = FakeBackend::of(whisper);
    auto manager = make({p, w});
    manager->invalidate();
    EXPECT_EQ(p->invalidations + w->invalidations, 2);
    manager->refreshStatuses(settings);
    // Refreshing runs on the work queue and the revision grows only on the UI hop after every
    // back-end is done: 1 before, 2 after.
    EXPECT_EQ(manager->revision(), 1) << "the revision grows only once every back-end has refreshed";
    work.runAll();
    EXPECT_EQ(p->refreshes + w->refreshes, 2);
    ui.runPending();
    EXPECT_EQ(manager->revision(), 2);
}

TEST_F(ManagerFixture, DownloadSuccess)
{
    auto p = FakeBackend::of(parakeet, EngineAvailability::notDownloaded());
    p->reports = {0.5, 1.0};
    auto manager = make({p});
    manager->setLastError("Не удалось скачать: старое");

    // The second request finds a download already running, so only one job is queued; starting a
    // download clears the stored error.
    manager->download(parakeet, settings);
    manager->download(parakeet, settings);
    EXPECT_EQ(manager->lastError(), std::nullopt) << "starting a download clears the last error";
    EXPECT_EQ(work.waiting(), 1u) << "a second download of the same engine starts nothing";

    work.runAll();
    ui.runPending();
    EXPECT_TRUE(manager->downloads().empty()) << "progress that arrives after the end is dropped";
    EXPECT_EQ(manager->revision(), 1);
    // After the download the progress map is empty, the revision has moved once, and the engine is
    // preparing because a prewarm follows every successful download.
    EXPECT_EQ(manager->status(parakeet), Status::preparing()) << "a prewarm follows the download";
    EXPECT_EQ(p->downloads, 1);
    EXPECT_THAT(log.lines, ElementsAre("I Скачиваю модель local.parakeet.v3", "I Модель local.parakeet.v3 скачана"));
}

TEST_F(ManagerFixture, DownloadProgressHopsToTheUIThread)
{
    auto p = FakeBackend::of(parakeet, EngineAvailability::notDownloaded());
    auto manager = make({p});
    p->reports = {0.3};
    manager->download(parakeet, settings);
    // Run the download's own work, but hold its end back to look at the progress.
    std::vector<DownloadProgress> seen;
    manager->addObserver([&](ModelManager::Field f) {
        if (f == ModelManager::Field::downloads && manager->downloads().contains(parakeet))
            seen.push_back(manager->downloads().at(parakeet));
    });
    work.runAll();
    // The download job only queues its progress; the manager's state, and the observer, see it
    // only when the UI queue runs.
    EXPECT_EQ(manager->status(parakeet), Status::downloading(0)) << "nothing changes off the UI thread";
    ui.runPending();
    EXPECT_EQ(seen, (std::vector<DownloadProgress>{{0.3, std::nullopt}}));
}

// The user sees the failure's description; the log line names the failure
// without what a server said or sent.
TEST_F(ManagerFixture, DownloadFailure)
{
    struct Case {
        OrvaneError failure;
        std::string logged;
    };
    // Neither the server's message nor the response body reaches the log; a bad response logs only
    // its length, which for "<html>secret</html>" is 6 + 6 + 7 = 19 chars.
    const std::vector<Case> cases{
        {OrvaneError::network("connection reset"),
            "E Загрузка local.parakeet.v3: OrvaneError.network(connection reset)"},
        {OrvaneError::server("hub", 503, "token abc123 rejected"),
            "E Загрузка local.parakeet.v3: OrvaneError.server(hub, 503)"},
        {OrvaneError::badResponse("<html>secret</html>"),
            "E Загрузка local.parakeet.v3: OrvaneError.badResponse(19 chars)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        log.lines.clear();
        auto p = FakeBackend::of(parakeet, EngineAvailability::notDownloaded());
        p->failDownload = true;
        p->downloadFailure = c.failure;
        auto manager = make({p});
        manager->download(parakeet, settings);
        work.runAll();
        ui.runPending();
        ASSERT_TRUE(manager->lastError());
        // The user-facing error is the download prefix followed by the error's description; the
        // revision stays 0 and the engine stays notDownloaded.
        EXPECT_EQ(*manager->lastError(), "Не удалось скачать: " + CoreTexts::errorDescription(c.failure));
        EXPECT_EQ(manager->revision(), 0);
        EXPECT_TRUE(manager->downloads().empty());
        EXPECT_EQ(manager->status(parakeet), Status::notDownloaded());
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back(), c.logged);
    }
}

TEST_F(ManagerFixture, DeleteModel)
{
    auto p = FakeBackend::of(parakeet);
    auto manager = make({p});
    manager->engine(parakeet, settings);
    manager->setLastError("старая ошибка");
    // Deleting an unknown id still bumps the revision, from 0 to 1, and leaves the stored error as
    // it was.
    manager->deleteModel("nope");
    EXPECT_EQ(manager->revision(), 1);
    EXPECT_EQ(manager->lastError(), "старая ошибка");

    auto instance = p->lastMade;
    // Deleting drops the cached instance at once; the instance is freed only after the queued work
    // runs.
    manager->deleteModel(parakeet);
    EXPECT_TRUE(manager->cachedEngineIDs().empty());
    EXPECT_EQ(p->deletes, 1);
    EXPECT_EQ(manager->revision(), 2);
    work.runAll();
    EXPECT_TRUE(instance.expired());

    p->failDelete = true;
    // A failed delete still bumps the revision (to 3) and stores an error that does not carry the
    // download prefix.
    manager->deleteModel(parakeet);
    EXPECT_EQ(manager->revision(), 3);
    ASSERT_TRUE(manager->lastError());
    EXPECT_THAT(*manager->lastError(), testing::Not(testing::StartsWith("Не удалось скачать")));
}

TEST_F(ManagerFixture, DeletingDuringADownloadStopsItAndRemovesTheModelAfterwards)
{
    auto p = FakeBackend::of(parakeet, EngineAvailability::notDownloaded());
    auto manager = make({p});
    manager->download(parakeet, settings);
    // With a download running, the delete only asks it to stop; the back-end is not touched until
    // the job ends.
    manager->deleteModel(parakeet);
    EXPECT_EQ(p->deletes, 0) << "nothing is removed under a running download";
    // FakeBackend sees the stop after its (here empty) progress and throws cancelled. The deletion
    // then runs on the UI hop, and a cancellation caused by a delete is not stored as an error and
    // starts no prewarm.
    work.runAll(); // the download sees its stop and ends as cancelled
    ui.runPending();
    EXPECT_EQ(p->deletes, 1);
    EXPECT_TRUE(manager->downloads().empty());
    EXPECT_EQ(manager->lastError(), std::nullopt) << "a download stopped for deletion is not a failure";
    EXPECT_EQ(manager->status(parakeet), Status::notDownloaded());
    EXPECT_TRUE(manager->preparing().empty()) << "no prewarm after a deletion";
}

TEST_F(ManagerFixture, ObserversHearOnlyRealChanges)
{
    auto manager = make({});
    int lastErrorChanges = 0;
    const auto id = manager->addObserver([&](ModelManager::Field f) {
        if (f == ModelManager::Field::lastError)
            ++lastErrorChanges;
    });
    // Only real changes are announced: none to none is silent, none to "a" counts, "a" to "a" is
    // silent, "a" to none counts, which gives 2.
    manager->setLastError(std::nullopt);
    manager->setLastError("a");
    manager->setLastError("a");
    manager->setLastError(std::nullopt);
    EXPECT_EQ(lastErrorChanges, 2);
    manager->removeObserver(id);
    manager->setLastError("b");
    EXPECT_EQ(lastErrorChanges, 2);
}

TEST_F(ManagerFixture, WorkEndingAfterTheManagerIsGoneTouchesNothing)
{
    auto p = FakeBackend::of(parakeet, EngineAvailability::notDownloaded());
    p->reports = {0.5};
    {
        // The manager is destroyed while a download and a refresh are still queued.
        auto manager = make({p});
        manager->download(parakeet, settings);
        manager->refreshStatuses(settings);
    }
    work.runAll();
    // Work that finishes after the manager is gone posts nothing to the UI queue.
    EXPECT_EQ(ui.runPending(), 0);
}
