/*
 * Drives TranscriptionStep with scripted fakes: a manual clock, a virtual limit that records every
 * time limit asked of it, fake models that return statuses and alternatives, and FiledReports that
 * collects what the step sends to the reporter. Each test registers engines with add, queues their
 * replies, runs the step once and checks the outcome variant along with its warning. It also
 * checks the engines passed to onEngine, the limits asked for, and the log and report entries. The
 * cases cover engines that are not ready, fallback after failures and timeouts, live sessions,
 * cancellation, overrides and the hallucination filter. The last two tests use the real
 * withTimeout and a real ModelManager reached through a dispatcher.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>

#include "app/dictation/TranscriptionStep.h"
#include "app/tests/dictation/LogCapture.h"
#include "app/tests/dictation/TranscriptionFakes.h"
#include "core/engine/EngineID.h"
#include "core/engine/WithTimeout.h"
#include "core/queries/CoreTexts.h"
#include "core/queries/SettingsQueries.h"
#include "core/text/HallucinationFilter.h"

namespace orvane {
namespace {

using test::FiledReports;
using test::nameOf;
using test::openAI;
using test::Reply;
using test::systemSpeech;
using Status = ModelManager::Status;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string whisper{EngineID::whisperTurboCompact};
const std::string parakeet{EngineID::parakeetV3};
const std::string groq{EngineID::groq};

// Fixture defaults: whisper is active, system speech is the fallback, the cloud limit is 30
// seconds and the filter is off. The tests show local engines get 120 seconds.
struct TranscriptionStepTest : testing::Test {
    TranscriptionStepTest()
    {
        settings.recognition.activeEngineID = whisper;
        settings.recognition.fallbackEngine = systemSpeech;
        settings.recognition.cloudTimeoutSeconds = 30;
        settings.recognition.hallucinationFilter = false;
    }

    // Registers a ScriptedEngine whose second argument is true exactly when the catalog says the
    // engine is not cloud. The engine is returned so tests can queue its replies; the id must
    // exist in EngineCatalog because info(id) is dereferenced.
    std::shared_ptr<test::ScriptedEngine> add(const std::string& id)
    {
        auto engine = std::make_shared<test::ScriptedEngine>(id, !EngineCatalog::info(id)->isCloud(), clock);
        models.engines[id] = engine;
        return engine;
    }

    // A new step for each run, so nothing carries over between runs. The clip is 32000 samples at
    // 16000 Hz, which is 2 seconds, and the 48000-sample recording goes along with the live
    // session. limit.limit() sends every time limit through the virtual limit, which records it in
    // limit.limits.
    TranscriptionStep::Outcome run(std::shared_ptr<LiveChunkedTranscription> live = nullptr,
        std::optional<std::string> engineOverride = std::nullopt, std::stop_token stop = {})
    {
        TranscriptionStep step(models, clock, limit.limit(), filed.sink());
        return step.run(
            AudioClip{std::vector<float>(32000, 0.1f), 16000}, settings, engineOverride, std::move(live),
            std::vector<float>(48000, 0.1f), [this](const std::string& id) { engines.push_back(id); }, stop);
    }

    ManualClock clock;
    test::FakeModels models;
    test::VirtualLimit limit{clock};
    FiledReports filed;
    test::LogCapture log;
    AppSettings settings;
    std::vector<std::string> engines; // as told to onEngine
};

// Returns the Text alternative of the outcome. For any other alternative it adds a non-fatal
// failure naming the variant index and returns an empty Text, so the caller's own checks still run
// and fail.
TranscriptionStep::Text textOf(const TranscriptionStep::Outcome& outcome)
{
    if (const auto* text = std::get_if<TranscriptionStep::Text>(&outcome))
        return *text;
    ADD_FAILURE() << "not a text outcome (index " << outcome.index() << ")";
    return {};
}

// The four not-ready statuses each lead to a substitute. whisper gets only a status and no engine
// instance, and its alternative is system speech. The warning names the wanted engine, the reason
// for the status and the substitute. Only the substitute is announced, and exactly one
// warning-level "engine-not-ready" report is filed with the once-per-launch policy.
TEST_F(TranscriptionStepTest, WantedEngineNotReadySubstitutesAReadyOneAndReportsItOnce)
{
    const struct {
        Status status;
        std::string reason;
        std::string statusText;
    } cases[] = {
        {Status::notDownloaded(), "не скачана", "notDownloaded"},
        {Status::downloading(0.25), "ещё скачивается", "downloading(0.25)"},
        {Status::needsKey(), "нет ключа", "needsKey"},
        {Status::unavailable("Нет библиотеки"), "недоступна", "unavailable(Нет библиотеки)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statusText);
        // Reset at the start of each case, or the engines, statuses and reports left by the
        // previous case would change this one's result.
        models = {};
        filed.entries.clear();
        engines.clear();
        models.statuses.insert_or_assign(whisper, c.status);
        models.alternatives[whisper] = systemSpeech;
        add(systemSpeech);

        const auto text = textOf(run());
        EXPECT_EQ(text.transcript.text, "текст " + systemSpeech);
        EXPECT_EQ(text.warning,
            nameOf(whisper) + " " + c.reason + " — распознала " + nameOf(systemSpeech)
                + ". Подробнее: Настройки → Модели.");
        EXPECT_THAT(engines, ElementsAre(systemSpeech));
        ASSERT_EQ(filed.entries.size(), 1u);
        EXPECT_EQ(filed.entries[0],
            (FiledReports::Entry{"report",
                "Модель " + whisper + " не готова (" + c.statusText + ") — использована " + systemSpeech,
                Reporter::Level::warning, "engine-not-ready", ReportPolicy::oncePerLaunch}));
    }
}

// A preparing engine is a normal state, so its alternative speaks with an explanatory warning and
// nothing is filed.
TEST_F(TranscriptionStepTest, WantedEngineStillPreparingLetsTheAlternativeSpeakWithoutAReport)
{
    models.preparing.insert(whisper);
    models.statuses.insert_or_assign(whisper, Status::preparing());
    models.alternatives[whisper] = parakeet;
    add(parakeet);
    add(systemSpeech);

    const auto text = textOf(run());
    EXPECT_EQ(text.transcript.engineID, parakeet);
    EXPECT_EQ(text.warning,
        nameOf(whisper) + " настраивается под этот компьютер — это один раз, несколько минут. Пока распознала "
            + nameOf(parakeet) + ".");
    EXPECT_THAT(filed.entries, IsEmpty());
}

// With no fallback involved, the transcript's own note becomes the warning. A local primary gets
// one 120-second limit, sees all 32000 samples and receives the options that SettingsQueries
// builds for it.
TEST_F(TranscriptionStepTest, PrimaryWithoutAProblemGivesItsOwnNoteAsTheWarning)
{
    auto w = add(whisper);
    Reply reply = Reply::text("привет", whisper);
    reply.transcript->note = "распознано по частям";
    w->replies.push_back(reply);

    const auto text = textOf(run());
    EXPECT_EQ(text.transcript.text, "привет");
    EXPECT_EQ(text.warning, "распознано по частям");
    EXPECT_THAT(engines, ElementsAre(whisper));
    EXPECT_THAT(limit.limits, ElementsAre(120.0));
    EXPECT_EQ(w->seenSamples, 32000u);
    ASSERT_EQ(w->seenOptions.size(), 1u);
    EXPECT_EQ(w->seenOptions[0], SettingsQueries::transcriptionOptions(settings, whisper));
}

// A cloud primary is limited to cloudTimeoutSeconds (30) and the local fallback to 120, giving the
// two limits in order. The report's message embeds Log::describe of the error.
TEST_F(TranscriptionStepTest, NetworkFailureFallsBackAndIsLoggedAsAnErrorReportedOncePerLaunch)
{
    settings.recognition.activeEngineID = openAI;
    add(openAI)->replies.push_back(Reply::fails(OrvaneError::network("connection reset")));
    add(systemSpeech);

    const auto text = textOf(run());
    EXPECT_EQ(text.transcript.engineID, systemSpeech);
    EXPECT_EQ(text.warning, nameOf(openAI) + " нет связи — распознала " + nameOf(systemSpeech));
    EXPECT_THAT(engines, ElementsAre(openAI, systemSpeech));
    EXPECT_THAT(limit.limits, ElementsAre(30.0, 120.0));
    ASSERT_EQ(filed.entries.size(), 1u);
    EXPECT_EQ(filed.entries[0].kind, "error");
    EXPECT_EQ(filed.entries[0].message,
        "Распознавание (" + openAI + ") не удалось: " + Log::describe(OrvaneError::network("connection reset")));
    EXPECT_EQ(filed.entries[0].policy, ReportPolicy::oncePerLaunch);
}

// Each reply takes one second longer than its limit, so both primaries time out. The warning
// reason and the report policy depend on whether the engine is cloud or local: a cloud engine gets
// 30 seconds and once-per-launch, local parakeet gets 120 seconds and always. stopsAsked being 1
// shows the step asked the timed-out engine to stop.
TEST_F(TranscriptionStepTest, TimeOutsNameTheirReasonByThePrimarysKindAndAreReportedByPlace)
{
    const struct {
        std::string primary;
        double takes;
        double limit;
        std::string reason;
        ReportPolicy policy;
    } cases[] = {
        {openAI, 31, 30, "не ответила вовремя", ReportPolicy::oncePerLaunch},
        {parakeet, 121, 120, "слишком долго загружалась", ReportPolicy::always},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.primary);
        // The virtual limit's records accumulate across runs, so they are cleared along with the
        // models and the reports.
        models = {};
        filed.entries.clear();
        limit.limits.clear();
        limit.stopsAsked = 0;
        settings.recognition.activeEngineID = c.primary;
        add(c.primary)->replies.push_back(Reply::text("поздно", c.primary, c.takes));
        add(systemSpeech);

        const auto text = textOf(run());
        EXPECT_EQ(text.transcript.engineID, systemSpeech);
        EXPECT_EQ(text.warning, nameOf(c.primary) + " " + c.reason + " — распознала " + nameOf(systemSpeech));
        EXPECT_EQ(limit.limits.at(0), c.limit);
        EXPECT_EQ(limit.stopsAsked, 1);
        ASSERT_EQ(filed.entries.size(), 1u);
        EXPECT_EQ(filed.entries[0].message, "Распознавание (" + c.primary + ") не удалось: OrvaneError.timeout");
        EXPECT_EQ(filed.entries[0].policy, c.policy);
    }
}

// An empty-transcript error ends the engine order at once. The outcome is Failed with the error's
// description and the primary's id; nothing is filed and one INFO line is logged.
TEST_F(TranscriptionStepTest, EmptyTranscriptErrorEndsTheOrderWithAnInfoLineAndNoReport)
{
    add(whisper)->replies.push_back(Reply::fails(OrvaneError::emptyTranscript()));
    auto fallback = add(systemSpeech);

    const auto outcome = run();
    EXPECT_EQ(outcome,
        TranscriptionStep::Outcome(
            TranscriptionStep::Failed{CoreTexts::errorDescription(OrvaneError::emptyTranscript()), whisper}));
    EXPECT_EQ(fallback->calls, 0);
    EXPECT_THAT(filed.entries, IsEmpty());
    EXPECT_THAT(log.leveled(),
        ElementsAre(
            "INFO Распознавание (" + whisper + ") не удалось: " + Log::describe(OrvaneError::emptyTranscript())));
}

// Both lookups return no engine, in the order primary then fallback. The result is a generic
// Failed that still carries the primary's id, with nothing announced, logged or filed.
TEST_F(TranscriptionStepTest, NoEngineInstanceAtAllFailsQuietlyWithoutNamingAnEngine)
{
    const auto outcome = run();
    EXPECT_EQ(outcome, TranscriptionStep::Outcome(TranscriptionStep::Failed{"Речь не распознана.", whisper}));
    EXPECT_THAT(models.asked, ElementsAre(whisper, systemSpeech));
    EXPECT_THAT(engines, IsEmpty());
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_THAT(filed.entries, IsEmpty());
}

// A transcript made only of whitespace counts as nothing recognised, and no other engine is tried.
TEST_F(TranscriptionStepTest, BlankTranscriptFailsWithItsEngineAndTriesNoOther)
{
    add(whisper)->replies.push_back(Reply::text(" \n\t ", whisper));
    auto fallback = add(systemSpeech);

    EXPECT_EQ(run(), TranscriptionStep::Outcome(TranscriptionStep::Failed{"Речь не распознана.", whisper}));
    EXPECT_EQ(fallback->calls, 0);
}

// When every engine fails, Failed carries the description of the last error, here the fallback's,
// but keeps the primary's id. Each failure of a local engine files its own report with policy
// always.
TEST_F(TranscriptionStepTest, AllEnginesFailingGivesTheLastErrorsTextForThePrimary)
{
    add(whisper)->replies.push_back(Reply::fails(OrvaneError::modelNotInstalled("веса")));
    add(systemSpeech)->replies.push_back(Reply::fails(OrvaneError::engineUnavailable("нет модели")));

    EXPECT_EQ(run(),
        TranscriptionStep::Outcome(TranscriptionStep::Failed{
            CoreTexts::errorDescription(OrvaneError::engineUnavailable("нет модели")), whisper}));
    ASSERT_EQ(filed.entries.size(), 2u);
    EXPECT_EQ(filed.entries[0].policy, ReportPolicy::always);
    EXPECT_EQ(filed.entries[1].policy, ReportPolicy::always);
}

// The cut counts characters, not bytes. Each "ж" is two bytes in UTF-8, so exactly90 is 180 bytes
// and is still shown whole, while 91 or more characters become 90 followed by an ellipsis.
TEST_F(TranscriptionStepTest, LongErrorDescriptionsAreCutTo90CharactersInTheWarning)
{
    const std::string exactly90 = [] {
        std::string s;
        for (int i = 0; i < 90; ++i)
            s += "ж";
        return s;
    }();
    const struct {
        std::string description;
        std::string shown;
    } cases[] = {
        {exactly90, exactly90},
        {exactly90 + "щ", exactly90 + "…"},
        {exactly90 + "щщщщщ", exactly90 + "…"},
    };
    for (const auto& c : cases) {
        models = {};
        add(whisper)->replies.push_back(Reply::fails(std::runtime_error(c.description)));
        add(systemSpeech);
        const auto text = textOf(run());
        EXPECT_EQ(
            text.warning, nameOf(whisper) + " не сработала (" + c.shown + ") — распознала " + nameOf(systemSpeech));
    }
}

// The live session belongs to a different engine, so it is never finished. It is still cancelled
// once at the end, and whisper decodes the clip itself.
TEST_F(TranscriptionStepTest, LiveSessionOfAnotherEngineIsNeverAskedAndIsCancelledAtTheEnd)
{
    auto live = std::make_shared<test::ScriptedLive>(parakeet, clock);
    auto w = add(whisper);

    const auto text = textOf(run(live));
    EXPECT_EQ(text.transcript.engineID, whisper);
    EXPECT_EQ(live->finishes, 0);
    EXPECT_EQ(live->cancels, 1);
    EXPECT_EQ(w->calls, 1);
}

// The live session belongs to the active engine, so its finish, given the full 48000-sample
// recording, supplies the text. The engine is not called and only one 120-second limit is asked
// for.
TEST_F(TranscriptionStepTest, LiveResultOfTheSameEngineIsUsedWithoutDecodingAgain)
{
    auto live = std::make_shared<test::ScriptedLive>(whisper, clock);
    live->replies.push_back(Reply::text("уже готово", whisper, 3));
    auto w = add(whisper);

    const auto text = textOf(run(live));
    EXPECT_EQ(text.transcript.text, "уже готово");
    EXPECT_EQ(live->finishes, 1);
    EXPECT_EQ(live->recordingSize, 48000u);
    EXPECT_EQ(live->cancels, 1); // harmless after a finish, and required
    EXPECT_EQ(w->calls, 0);
    EXPECT_THAT(limit.limits, ElementsAre(120.0));
}

// The live finish fails after 110 of the 120 seconds, which leaves 10 seconds. The whole-clip
// decode is raised to the 20-second minimum. The session is cancelled twice and the failure is
// only logged, not filed.
TEST_F(TranscriptionStepTest, FailedLiveFinishLeavesTheWholeClipAtLeast20Seconds)
{
    auto live = std::make_shared<test::ScriptedLive>(whisper, clock);
    live->replies.push_back(Reply::fails(OrvaneError::badResponse("куски"), 110));
    auto w = add(whisper);

    const auto text = textOf(run(live));
    EXPECT_EQ(text.transcript.engineID, whisper);
    EXPECT_EQ(w->calls, 1);
    EXPECT_THAT(limit.limits, ElementsAre(120.0, 20.0));
    EXPECT_EQ(live->cancels, 2);
    EXPECT_TRUE(log.contains("Распознавание во время записи не удалось ("
        + Log::describe(OrvaneError::badResponse("куски")) + ") — распознаю запись целиком обычным способом"));
    EXPECT_THAT(filed.entries, IsEmpty());
}

// Failing at 30 seconds leaves 120 - 30 = 90 seconds, which is above the minimum, so the whole
// clip gets 90.
TEST_F(TranscriptionStepTest, LiveFinishEarlyInTheLimitLeavesTheRestToTheWholeClip)
{
    auto live = std::make_shared<test::ScriptedLive>(whisper, clock);
    live->replies.push_back(Reply::fails(OrvaneError::badResponse("куски"), 30));
    add(whisper);

    textOf(run(live));
    EXPECT_THAT(limit.limits, ElementsAre(120.0, 90.0));
}

// reply.during requests the stop while the engine runs, so the step returns Cancelled. There is no
// fallback, log line or report, but the unused live session is still cancelled once.
TEST_F(TranscriptionStepTest, CancelWhileTheEngineRunsEndsWithNothingFurther)
{
    std::stop_source user;
    Reply reply = Reply::text("не нужно", whisper);
    reply.during = [&] { user.request_stop(); };
    add(whisper)->replies.push_back(reply);
    auto fallback = add(systemSpeech);
    auto live = std::make_shared<test::ScriptedLive>(parakeet, clock);

    EXPECT_EQ(run(live, std::nullopt, user.get_token()), TranscriptionStep::Outcome(TranscriptionStep::Cancelled{}));
    EXPECT_EQ(fallback->calls, 0);
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_THAT(filed.entries, IsEmpty());
    EXPECT_EQ(live->cancels, 1);
}

// A stop that arrives during a failed live finish skips the whole-clip decode entirely.
TEST_F(TranscriptionStepTest, CancelDuringAFailedLiveFinishEndsAtOnce)
{
    std::stop_source user;
    auto live = std::make_shared<test::ScriptedLive>(whisper, clock);
    Reply reply = Reply::fails(OrvaneError::badResponse("куски"));
    reply.during = [&] { user.request_stop(); };
    live->replies.push_back(reply);
    auto w = add(whisper);

    EXPECT_EQ(run(live, std::nullopt, user.get_token()), TranscriptionStep::Outcome(TranscriptionStep::Cancelled{}));
    EXPECT_EQ(w->calls, 0);
    EXPECT_THAT(log.lines(), IsEmpty());
}

// The override takes the place of the active engine, and being cloud it gets the 30-second cloud
// limit.
TEST_F(TranscriptionStepTest, EngineOverrideReplacesTheActiveEngine)
{
    add(whisper);
    add(groq);
    const auto text = textOf(run(nullptr, groq));
    EXPECT_EQ(text.transcript.engineID, groq);
    EXPECT_THAT(engines, ElementsAre(groq));
    EXPECT_THAT(limit.limits, ElementsAre(30.0));
}

// A 5-second cloud limit still gives the whole clip the 20-second minimum, because 20 is larger
// than 5.
TEST_F(TranscriptionStepTest, CloudLimitBelow20SecondsStillGivesTheWholeClip20)
{
    settings.recognition.activeEngineID = groq;
    settings.recognition.cloudTimeoutSeconds = 5;
    add(groq);
    textOf(run());
    EXPECT_THAT(limit.limits, ElementsAre(20.0));
}

// With the filter off, even surrounding whitespace and the trailing newline are kept.
TEST_F(TranscriptionStepTest, HallucinationFilterOffKeepsTheTextExactlyAsGiven)
{
    add(whisper)->replies.push_back(Reply::text("  Продолжение следует...  \n", whisper));
    const auto text = textOf(run());
    EXPECT_EQ(text.transcript.text, "  Продолжение следует...  \n");
}

// With the filter on, a rejected transcript becomes Rejected, carrying the raw text and the
// filter's reason. An INFO line is logged and no fallback runs.
TEST_F(TranscriptionStepTest, HallucinationFilterRejectsWithTheRawTranscriptAndAnInfoLine)
{
    settings.recognition.hallucinationFilter = true;
    add(whisper)->replies.push_back(Reply::text("Продолжение следует...", whisper));
    auto fallback = add(systemSpeech);

    const auto outcome = run();
    const auto* rejected = std::get_if<TranscriptionStep::Rejected>(&outcome);
    ASSERT_NE(rejected, nullptr);
    EXPECT_EQ(rejected->raw.text, "Продолжение следует...");
    EXPECT_EQ(rejected->reason, "похоже на тишину (типичная фраза-галлюцинация)");
    EXPECT_TRUE(log.contains("Фильтр галлюцинаций: похоже на тишину (типичная фраза-галлюцинация)"));
    EXPECT_EQ(fallback->calls, 0);
}

TEST_F(TranscriptionStepTest, HallucinationFilterAcceptsWithItsCleanedText)
{
    settings.recognition.hallucinationFilter = true;
    add(whisper)->replies.push_back(Reply::text("да да да да да", whisper));
    const auto text = textOf(run());
    // 2.0 matches the clip's 32000 samples at 16000 Hz, so the expected text comes from the same
    // filter call the step makes.
    EXPECT_EQ(text.transcript.text, HallucinationFilter::check("да да да да да", 2.0, {}, std::nullopt, true).text);
    EXPECT_NE(text.transcript.text, "да да да да да");
}

// A local engine that runs out of time is asked to stop and left on its own
// thread; the fallback starts at once instead of waiting for it to give up.
TEST(TranscriptionStepTimeout, TimedOutLocalEngineIsToldToStopAndNeverHoldsUpTheFallback)
{
    // An engine that blocks on released regardless of its stop token. entered reports that its
    // thread started, toldToStop records the stop request through a stop_callback, and finished
    // reports that the call returned.
    class Stuck final : public TranscriptionEngine {
    public:
        std::string id() const override { return whisper; }
        std::string displayName() const override { return whisper; }
        bool isLocal() const override { return true; }
        Transcript transcribe(const AudioClip&, const TranscriptionOptions&, std::stop_token stop) override
        {
            std::stop_callback told(stop, [this] { toldToStop = true; });
            entered.count_down();
            released.wait(); // ignores the request, as a busy decoder would
            finished.count_down();
            return {"поздно", whisper, std::nullopt, 0, std::nullopt};
        }
        std::atomic<bool> toldToStop{false};
        std::latch entered{1};
        std::latch released{1};
        std::latch finished{1};
    };

    ManualClock clock;
    test::FakeModels models;
    auto stuck = std::make_shared<Stuck>();
    models.engines[whisper] = stuck;
    models.engines[systemSpeech] = std::make_shared<test::ScriptedEngine>(systemSpeech, true, clock);
    AppSettings settings;
    settings.recognition.activeEngineID = whisper;
    settings.recognition.fallbackEngine = systemSpeech;
    settings.recognition.hallucinationFilter = false;
    FiledReports filed;
    test::LogCapture log;
    // The real race, with the stuck engine's limit already over.
    int calls = 0;
    // Wraps the real withTimeout. The first call, for the stuck engine, gets 0 seconds and so
    // times out at once; later calls, for the fallback, get their own seconds.
    auto limit = [&calls](double seconds, std::function<Transcript(std::stop_token)> work, std::stop_token caller) {
        return withTimeout(calls++ == 0 ? 0.0 : seconds, std::move(work), caller);
    };

    TranscriptionStep step(models, clock, limit, filed.sink());
    const auto outcome = step.run(AudioClip{std::vector<float>(16000, 0.1f), 16000}, settings, std::nullopt, nullptr,
        std::nullopt, [](const std::string&) {});

    const auto* text = std::get_if<TranscriptionStep::Text>(&outcome);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->transcript.engineID, systemSpeech);
    EXPECT_EQ(text->warning, nameOf(whisper) + " слишком долго загружалась — распознала " + nameOf(systemSpeech));
    stuck->entered.wait(); // its thread may start only after the race was decided
    EXPECT_TRUE(stuck->toldToStop);
    EXPECT_FALSE(stuck->finished.try_wait()); // the stuck call still runs
    ASSERT_EQ(filed.entries.size(), 1u);
    EXPECT_EQ(filed.entries[0].policy, ReportPolicy::always);

    // Lets the abandoned call return and waits for it, so the test does not end while that thread
    // still runs.
    stuck->released.count_down();
    stuck->finished.wait();
}

// The model manager answers on the UI thread even when the step runs elsewhere.
TEST(ManagedTranscriptionModels, AsksTheModelManagerOnTheUIThread)
{
    // A backend for system speech that reports notDownloaded and makes no engine.
    class Backend final : public EngineBackend {
    public:
        const EngineInfo& info() const override { return *EngineCatalog::info(systemSpeech); }
        EngineAvailability availability() override { return EngineAvailability::notDownloaded(); }
        void download(const AppSettings&, ProgressHandler, std::stop_token) override { }
        void deleteModel() override { }
        std::shared_ptr<TranscriptionEngine> makeEngine(const AppSettings&) override { return nullptr; }
        void refresh(const AppSettings&, std::stop_token) override { }
        void invalidate() override { }
    };
    // The manual scheduler, work queue and dispatcher run nothing until they are pumped.
    ManualScheduler ui;
    ManualWork work;
    ModelManager manager({std::make_shared<Backend>()}, ui, work);
    ManualMainThreadDispatcher dispatcher;
    ManagedTranscriptionModels models(manager, dispatcher);

    EXPECT_EQ(models.status(systemSpeech), Status::notDownloaded()); // on the UI thread: at once
    // Asked from another thread, every answer goes through the dispatcher. The future becomes
    // ready only because the loop below keeps running the dispatcher's pending work.
    auto answer = std::async(std::launch::async, [&] {
        return std::make_tuple(models.status(systemSpeech), models.isPreparing(systemSpeech),
            models.info(systemSpeech)->name, models.info("no.such.engine").has_value(),
            models.engine(systemSpeech, AppSettings{}) == nullptr);
    });
    while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        dispatcher.runPending();
    EXPECT_EQ(answer.get(), std::make_tuple(Status::notDownloaded(), false, nameOf(systemSpeech), false, true));
}

} // namespace
} // namespace orvane
