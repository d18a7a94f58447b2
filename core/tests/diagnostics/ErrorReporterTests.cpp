/*
 * Drives the Reporter through consent, limits, scrubbing and threading. While consent is undecided
 * it holds up to twenty reports, sends them in order when switched on and drops them when switched
 * off. It limits repeats of one kind per launch by policy, and removes home-folder paths and
 * machine identity from every field. It also cuts long text, attaches contexts and the log tail,
 * and builds reports on the main thread. The fixture pairs a fake client recording into
 * FakeReportLog with a dispatcher whose queue runs only on runPending, and logs into a temporary
 * folder.
 */
#include "core/diagnostics/ErrorReporter.h"
#include "core/diagnostics/Log.h"
#include "core/diagnostics/ReportScrubbing.h"
#include "core/tests/diagnostics/FakeReportClient.h"
#include "core/tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace orvane {
namespace {

using test::FakeReportClient;
using test::FakeReportLog;
using Level = Reporter::Level;

class ReporterTest : public ::testing::Test {
protected:
    ReporterTest()
        : reporter([this] { return std::make_unique<FakeReportClient>(log); }, main)
    {
        Log::setDirectory(folder.path());
        // The system log sink is replaced by a no-op, so log lines are only checked through the
        // log file.
        Log::setSystemLogSink([](std::string_view, std::string_view) {});
    }
    ~ReporterTest() override
    {
        main.runPending();
        Log::flush();
    }
    void turnOn()
    {
        reporter.configure("https://key@reports.example/1");
        reporter.setEnabled(true);
        // Queued reports go out only from the main queue, so it is drained before turnOn returns.
        main.runPending();
    }
    std::vector<std::string> sentMessages()
    {
        // Reads under the fake log's own mutex; a missing message counts as an empty string.
        std::lock_guard lock(log.mutex);
        std::vector<std::string> out;
        for (const auto& e : log.events)
            out.push_back(e.message.value_or(""));
        return out;
    }
    std::string logText()
    {
        Log::flush();
        std::ifstream in(Log::fileURL());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    test::TempFolder folder;
    FakeReportLog log;
    ManualMainThreadDispatcher main;
    Reporter reporter;
};

TEST_F(ReporterTest, HoldsTwentyReportsUntilTheUserDecidesThenSendsThemInOrder)
{
    reporter.configure("https://key@reports.example/1");
    // Twenty-five distinct messages, a to y, share group g. Only the first twenty, a to t, are
    // sent, so the excess is dropped from the end of the queue.
    for (int i = 0; i < 25; ++i)
        reporter.report(
            "сбой " + std::string(1, static_cast<char>('a' + i)), Level::error, "g", {}, ReportPolicy::always);
    EXPECT_EQ(reporter.gateState(), ReportSwitch::undecided);
    reporter.setEnabled(true);
    main.runPending();
    const auto sent = sentMessages();
    ASSERT_EQ(sent.size(), 20u);
    EXPECT_EQ(sent.front(), "сбой a");
    EXPECT_EQ(sent.back(), "сбой t");
    EXPECT_EQ(log.starts, 1);
    EXPECT_NE(logText().find("[INFO] Отчёты об ошибках включены"), std::string::npos);
}

TEST_F(ReporterTest, SwitchingOffWhileUndecidedDropsTheQueue)
{
    reporter.configure("https://key@reports.example/1");
    // Different groups make five distinct kinds. Switching off while undecided discards them all,
    // so turning on later sends nothing and closes no client.
    for (int i = 0; i < 5; ++i)
        reporter.report("сбой", Level::error, std::string("g").append(std::to_string(i)), {}, ReportPolicy::always);
    reporter.setEnabled(false);
    reporter.setEnabled(true);
    main.runPending();
    EXPECT_TRUE(sentMessages().empty());
    EXPECT_EQ(log.closes, 0); // it was never on before
}

TEST_F(ReporterTest, LimitsEachKindPerLaunchByPolicy)
{
    turnOn();
    // The four timeouts differ only in a number and so share one key. One of the two oncePerLaunch
    // reports is sent, so four sends in all means the always policy let three timeouts through.
    for (int i = 0; i < 4; ++i)
        reporter.report("таймаут через " + std::to_string(i) + " с", Level::error, "always", {}, ReportPolicy::always);
    for (int i = 0; i < 2; ++i)
        reporter.report("одно", Level::warning, "once", {}, ReportPolicy::oncePerLaunch);
    reporter.report("никогда", Level::error, "never", {}, ReportPolicy::never);
    main.runPending();
    EXPECT_EQ(sentMessages().size(), 4u);
    // A report with `never` was not counted: the kind still has its full limit.
    for (int i = 0; i < 3; ++i)
        reporter.report("никогда", Level::error, "never", {}, ReportPolicy::always);
    main.runPending();
    EXPECT_EQ(sentMessages().size(), 7u);
}

TEST_F(ReporterTest, ANeverReportIsNotEvenQueuedWhileUndecided)
{
    reporter.configure("https://key@reports.example/1");
    reporter.report("никогда", Level::error, "never", {}, ReportPolicy::never);
    reporter.setEnabled(true);
    main.runPending();
    EXPECT_TRUE(sentMessages().empty());
}

TEST(ReportKey, MessagesThatDifferOnlyInNumbersShareAKeyWithinAGroup)
{
    using ReportScrubbing::reportKey;
    // Integers and decimals with a point or a comma all become #, so both messages key to the same
    // masked text.
    EXPECT_EQ(reportKey("устройство 12 за 3.5 с", "g"), reportKey("устройство 7 за 7,25 с", "g"));
    EXPECT_EQ(reportKey("устройство 12", "g"), "g|устройство #");
    EXPECT_NE(reportKey("сбой", "a"), reportKey("сбой", "b"));
    // A run of digits from any script, Arabic-Indic included, collapses to one #, and a dotted
    // version keeps its dots.
    EXPECT_EQ(ReportScrubbing::numbersMasked("v1.2.3 и ٣٤"), "v#.# и #");
    EXPECT_EQ(ReportScrubbing::numbersMasked("1. конец, 2,"), "#. конец, #,");
    // A 200-character message key is cut to 120.
    EXPECT_EQ(ReportScrubbing::messageKey(std::string(200, 'z')).size(), 120u);
}

TEST_F(ReporterTest, CutsLongMessagesAndBreadcrumbs)
{
    turnOn();
    std::string longText;
    for (int i = 0; i < 600; ++i)
        longText += "ж";
    reporter.report(longText, Level::error, "g", {}, ReportPolicy::always);
    main.runPending();
    ASSERT_EQ(log.events.size(), 1u);
    // Each ж is two bytes. The expected cuts are 1000 bytes for the message and 600 for the
    // breadcrumb, that is 500 and 300 letters, each followed by an ellipsis.
    EXPECT_EQ(*log.events[0].message, std::string(longText, 0, 1000) + "…");
    reporter.breadcrumb("INFO", std::string(longText, 0, 800));
    ASSERT_FALSE(log.breadcrumbs.empty());
    EXPECT_EQ(*log.breadcrumbs.back().message, std::string(longText, 0, 600) + "…");
    EXPECT_EQ(log.breadcrumbs.back().category, "log");
}

TEST_F(ReporterTest, NoHomeFolderLeavesTheMachineInAnyFieldIncludingTheFingerprint)
{
    turnOn();
    // The app state supplies the engine tag and a path that must be scrubbed along with everything
    // else.
    reporter.setAppState([] {
        return std::map<std::string, std::string>{
            {"activeEngine", "local.whisper"}, {"file", "/home/ann/dictation.wav"}};
    });
    reporter.report("не открыть /home/ann/Документы/письмо.txt", Level::warning, "audio-open",
        {{"path", "/home/ann/a.wav"}}, ReportPolicy::always);
    reporter.breadcrumb("WARN", "путь /home/bob/x");
    main.runPending();
    ASSERT_EQ(log.events.size(), 1u);
    const ReportEvent& event = log.events[0];
    // The whole event is serialized and searched, so any field left unscrubbed would show the
    // home-folder user name.
    const std::string wire = json::dump(toJson(event));
    EXPECT_EQ(wire.find("ann"), std::string::npos) << wire;
    // Home-folder prefixes become ~ in the message, in the fingerprint built from group and
    // message, and in the details context.
    EXPECT_EQ(*event.message, "не открыть ~/Документы/письмо.txt");
    EXPECT_EQ(event.fingerprint, (std::vector<std::string>{"audio-open", "не открыть ~/Документы/письмо.txt"}));
    EXPECT_EQ(event.tags.at("where"), "audio-open");
    EXPECT_EQ(event.tags.at("engine"), "local.whisper");
    EXPECT_EQ(event.contexts.at("details"), (json::Value{{"path", "~/a.wav"}}));
    EXPECT_EQ(event.level, ReportLevel::warning);
    ASSERT_FALSE(log.breadcrumbs.empty());
    EXPECT_EQ(*log.breadcrumbs.back().message, "путь ~/x");
}

TEST_F(ReporterTest, ScrubbingClearsTheUserAndMachineAndRedactsEveryField)
{
    ReportEvent event;
    event.user = ReportUser{"10.0.0.1", "a@b.c", "ann"};
    event.serverName = "anns-laptop";
    event.message = "в /home/ann/x";
    event.exceptions.push_back({"T", "/home/ann/y", {{"/home/ann/lib.so", "/home/ann/src.cpp", "f", 1}}});
    event.threads.push_back({"main", {{"/home/ann/bin", "", "g", 2}}});
    event.stacktrace = std::vector<StackFrame>{{"/home/ann/z", "", "", 0}};
    event.debugImages.push_back({"/home/ann/lib2.so"});
    // Non-string JSON values in extra must pass through unchanged, while strings at any depth are
    // redacted.
    event.extra = json::Value{{"list", {"/home/ann/1", 5, true}}, {"nested", {{"deep", "/home/ann/2"}}}};
    event.contexts["c"] = json::Value{{"k", "/home/ann/3"}};
    event.attachments.push_back({"строка /home/ann/4", "orvane.log", "text/plain"});
    ReportScrubbing::scrub(event);
    EXPECT_EQ(event.user, ReportUser{});
    EXPECT_EQ(event.serverName, "");
    const std::string wire = json::dump(toJson(event));
    EXPECT_EQ(wire.find("/home/ann"), std::string::npos) << wire;
    EXPECT_EQ(event.extra->at("list")[1], 5);
    EXPECT_EQ(event.extra->at("list")[2], true);
    EXPECT_EQ(event.extra->at("nested").at("deep"), "~/2");
}

TEST_F(ReporterTest, SwitchingOnTwiceStartsOnceAndOffClosesTheClient)
{
    turnOn();
    reporter.setEnabled(true);
    EXPECT_EQ(log.starts, 1);
    // The client is started with a five-second hang timeout and the reporter's dispatcher as its
    // main thread, and receives machine tags and contexts.
    EXPECT_EQ(log.options.appHangTimeout, 5.0);
    EXPECT_EQ(log.options.mainThread, &main) << "hangs are watched on the reporter's main thread";
    EXPECT_EQ(log.tags.at("ram_gb").empty(), false);
    EXPECT_EQ(log.contexts.count("mac"), 1u);
    EXPECT_TRUE(reporter.isEnabled());
    reporter.setEnabled(false);
    EXPECT_EQ(log.closes, 1);
    EXPECT_FALSE(reporter.isEnabled());
    EXPECT_NE(logText().find("[INFO] Отчёты об ошибках выключены"), std::string::npos);
    reporter.report("после", Level::error, "g", {}, ReportPolicy::always);
    main.runPending();
    EXPECT_TRUE(sentMessages().empty());
}

TEST_F(ReporterTest, ASwitchOffDuringTheStartWinsAndTheClientIsClosedAgain)
{
    reporter.configure("https://key@reports.example/1");
    // The fake calls this hook inside start, so the switch-off lands mid-start. The reporter ends
    // off and closes the client it just started.
    log.duringStart = [this] { reporter.setEnabled(false); };
    reporter.setEnabled(true);
    EXPECT_EQ(reporter.gateState(), ReportSwitch::off);
    EXPECT_EQ(log.starts, 1);
    EXPECT_EQ(log.closes, 1);
}

TEST_F(ReporterTest, WithoutAnAddressSwitchingOnWarnsOnceAndStaysOff)
{
    // Without configure, each attempt is refused, and the warning appears in the log only once
    // however often it is tried.
    for (int i = 0; i < 3; ++i)
        reporter.setEnabled(true);
    EXPECT_EQ(reporter.gateState(), ReportSwitch::off);
    EXPECT_EQ(log.starts, 0);
    const std::string text = logText();
    const std::string warning
        = "[WARN] Отчёты об ошибках: у приложения нет адреса сервиса отчётов (DSN) — не отправляются";
    const auto first = text.find(warning);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(warning, first + 1), std::string::npos);
}

TEST_F(ReporterTest, FlushTouchesTheClientOnlyWhileOn)
{
    // Before configure and while off, flush does not reach the client; once on, it flushes once.
    reporter.flush(3);
    reporter.configure("https://key@reports.example/1");
    reporter.setEnabled(false);
    reporter.flush(3);
    EXPECT_EQ(log.flushes, 0);
    reporter.setEnabled(true);
    reporter.flush(3);
    EXPECT_EQ(log.flushes, 1);
}

TEST_F(ReporterTest, ContextsFromTheProvidersAndTheLogTailAsAttachment)
{
    turnOn();
    Log::info("строка журнала перед отчётом");
    reporter.setExtraContexts([] {
        return std::map<std::string, std::map<std::string, std::string>>{
            {"models", {{"whisper", "всего 0 МБ"}}}, {"empty", {}}};
    });
    // An empty app state adds neither an app context nor an engine tag, and an empty provider map
    // still becomes an empty object.
    reporter.setAppState([] { return std::map<std::string, std::string>{}; });
    reporter.report("сбой", Level::error, "g", {}, ReportPolicy::always);
    main.runPending();
    ASSERT_EQ(log.events.size(), 1u);
    const auto& event = log.events[0];
    EXPECT_EQ(event.contexts.count("app"), 0u);
    EXPECT_EQ(event.tags.count("engine"), 0u);
    EXPECT_EQ(event.contexts.count("details"), 0u);
    EXPECT_EQ(event.contexts.at("empty"), json::Value::object());
    EXPECT_EQ(event.contexts.at("models").at("whisper"), "всего 0 МБ");
    ASSERT_EQ(event.attachments.size(), 1u);
    EXPECT_EQ(event.attachments[0].fileName, "orvane.log");
    EXPECT_EQ(event.attachments[0].contentType, "text/plain");
    // The tail of the log file is attached as text, so a line logged just before the report
    // appears in it.
    EXPECT_NE(event.attachments[0].bytes.find("строка журнала перед отчётом"), std::string::npos);
}

TEST_F(ReporterTest, AReportFromAnotherThreadIsBuiltOnTheMainThread)
{
    turnOn();
    // report from a worker only posts to the main queue; nothing is sent until runPending runs
    // exactly that one task.
    std::thread worker([this] { reporter.report("из потока", Level::error, "g", {}, ReportPolicy::always); });
    worker.join();
    EXPECT_TRUE(sentMessages().empty());
    EXPECT_EQ(main.runPending(), 1);
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{"из потока"}));
}

TEST_F(ReporterTest, BreadcrumbsAreKeptOnlyWhileOn)
{
    // A breadcrumb given before the reporter is on is dropped, not buffered for later.
    reporter.breadcrumb("INFO", "до решения");
    turnOn();
    const auto before = log.breadcrumbs.size();
    reporter.breadcrumb("ERROR", "после");
    ASSERT_EQ(log.breadcrumbs.size(), before + 1);
    EXPECT_EQ(log.breadcrumbs.back().level, ReportLevel::error);
    for (const auto& b : log.breadcrumbs)
        EXPECT_NE(b.message, std::optional<std::string>("до решения"));
}

TEST(ErrorReporterEnvironment, DevelopmentUnlessInstalled)
{
    struct Case {
        const char* path;
        bool dev;
    };
    const std::vector<Case> cases{
        {"/usr/bin/orvane", false},
        {"/opt/orvane/bin/orvane", false},
        {"/app/bin/orvane", false},
        {"/work/orvane/build/dev/app/orvane", true},
        {"/opt/orvane/build/orvane", true},
        {"/home/ann/bin/orvane", true},
    };
    // Paths under the system prefixes count as installed, while any path through a build folder or
    // a home folder counts as development.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorReporter::isDevPath(c.path), c.dev) << c.path;
    ManualMainThreadDispatcher main;
    // A null client factory is enough here because the test never switches the reporter on.
    Reporter reporter(nullptr, main);
    reporter.setExecutablePath("/usr/bin/orvane");
    EXPECT_EQ(reporter.environment(), "production");
    reporter.setExecutablePath("/tmp/build/orvane");
    EXPECT_EQ(reporter.environment(), "development");
}

} // namespace
} // namespace orvane
