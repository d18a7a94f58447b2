/*
 * Tests the HTTP report client against a loopback server and a temporary folder. Events go out as
 * JSON POSTs. Events that cannot be delivered wait on disk as .event files until a later start
 * sends them, and crashes leave .crash files that become fatal events. A child spawned from this
 * same binary supplies a real crash, while manual scheduler and dispatcher objects drive the hang
 * watch in virtual time. Most tests build their options through optionsFor, which installs the
 * scrubbing hooks, so what reaches the server is checked after home-folder redaction.
 */
#include "core/diagnostics/HttpReportClient.h"
#include "core/common/MainThreadDispatcher.h"
#include "core/common/Scheduler.h"
#include "core/diagnostics/ReportScrubbing.h"
#include "core/tests/support/LoopbackServer.h"
#include "core/tests/support/TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

// The process environment, copied into the child's environment below together with the helper
// variable.
extern char** environ;

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Re-run as a child with ORVANE_CRASH_HELPER=<folder>: the binary starts a
// client that records crashes in that folder and then dies of an uncaught
// exception, before any test runs.
[[maybe_unused]] const bool crashHelper = [] {
    // This initializer runs during static initialization, before gtest starts. When the variable
    // is set, the process throws before any test. Without the variable the lambda returns false
    // and does nothing else.
    const char* folder = std::getenv("ORVANE_CRASH_HELPER");
    if (!folder)
        return false;
    // Static, so the client outlives the lambda and stays alive while the exception ends the
    // process.
    static HttpReportClient client{fs::path(folder)};
    ReportClientOptions options;
    // Nothing can be delivered to a closed port, so whatever the client records stays in the
    // folder for the parent to find.
    options.endpoint = test::LoopbackServer::closedPortURL();
    options.captureCrashes = true;
    client.start(options);
    client.flush(5);
    // An uncaught exception ends the process through std::terminate; the parent test expects that
    // death to be SIGABRT.
    throw std::runtime_error("uncaught in the crash helper");
}();

// Counts the entries in a folder whose extension equals the given one, including the dot, as in
// ".event". Each comparison adds 1 when it is true and 0 when it is false.
std::size_t filesIn(const fs::path& folder, const std::string& extension)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().extension() == extension;
    return count;
}

// Crash capture stays off here, and only the child helper turns it on. Both hooks run
// ReportScrubbing, so a home folder inside a message or breadcrumb reaches the server as ~.
ReportClientOptions optionsFor(const std::string& endpoint)
{
    ReportClientOptions options;
    options.endpoint = endpoint;
    options.environment = "development";
    options.captureCrashes = false;
    options.beforeSend = [](ReportEvent& e) { ReportScrubbing::scrub(e); };
    options.beforeBreadcrumb = [](Breadcrumb& b) { ReportScrubbing::scrub(b); };
    return options;
}

// The fingerprint and the "where" tag belong to the event itself, so tests can check that they
// survive next to the client-level tags.
ReportEvent message(const std::string& text)
{
    ReportEvent event;
    event.level = ReportLevel::error;
    event.message = text;
    event.fingerprint = {"g", text};
    event.tags["where"] = "g";
    return event;
}

TEST(HttpReportClient, PostsEachEventAsJsonWithTheScopeAndTheKeyInAHeader)
{
    test::LoopbackServer server;
    test::TempFolder folder;
    HttpReportClient client(folder.path());
    std::string endpoint = server.url("/api/1/events");
    // Inserting "publickey@" after the scheme adds a user part to the URL. The test expects the
    // client to send that part as the X-Orvane-Report-Key header, with the request path unchanged.
    endpoint.insert(endpoint.find("://") + 3, "publickey@");
    client.start(optionsFor(endpoint));
    client.setContext("mac", json::Value{{"chip", "cpu"}});
    client.setTag("ram_gb", "16");
    client.addBreadcrumb({ReportLevel::info, "log", "до отчёта", 1});
    ReportEvent event = message("сбой в /home/someone/x");
    event.attachments.push_back({"хвост журнала\n", "orvane.log", "text/plain"});
    client.capture(event);
    client.flush(5);
    ASSERT_TRUE(server.waitForRequests(1));
    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/1/events");
    EXPECT_EQ(request.header("X-Orvane-Report-Key"), "publickey");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // Decoding the body back into a ReportEvent shows what the server received: a scrubbed
    // message, the scope tags merged with the event's own tags, plus the context, the breadcrumb
    // and the attachment.
    const ReportEvent sent = reportEventFromJson(json::parse(request.body));
    EXPECT_EQ(sent.message, "сбой в ~/x");
    EXPECT_EQ(sent.environment, "development");
    EXPECT_EQ(sent.tags.at("ram_gb"), "16");
    EXPECT_EQ(sent.tags.at("where"), "g");
    EXPECT_EQ(sent.contexts.at("mac").at("chip"), "cpu");
    ASSERT_EQ(sent.breadcrumbs.size(), 1u);
    EXPECT_EQ(sent.breadcrumbs[0].message, "до отчёта");
    ASSERT_EQ(sent.attachments.size(), 1u);
    EXPECT_EQ(sent.attachments[0].bytes, "хвост журнала\n");
    // A delivered event leaves no .event file behind.
    EXPECT_EQ(filesIn(folder.path(), ".event"), 0u);
}

TEST(HttpReportClient, KeepsWhatCannotBeSentAndSendsItAtTheNextStart)
{
    test::TempFolder folder;
    {
        // Written within one millisecond, they still go in order.
        const ManualClock stopped;
        // The stopped clock gives all 20 events the same time, so delivery order cannot come from
        // timestamps alone.
        HttpReportClient offline(folder.path(), stopped);
        offline.start(optionsFor(test::LoopbackServer::closedPortURL()));
        for (int i = 0; i < 20; ++i)
            offline.capture(message("отчёт " + std::to_string(i)));
        offline.flush(10);
        offline.close();
    }
    // The port is closed, so every event waits on disk after close.
    EXPECT_EQ(filesIn(folder.path(), ".event"), 20u);
    test::LoopbackServer server;
    HttpReportClient online(folder.path());
    // A second client on the same folder sends the whole backlog at start, and the loop below
    // checks that it arrives in capture order.
    online.start(optionsFor(server.url("/e")));
    online.flush(10);
    ASSERT_TRUE(server.waitForRequests(20));
    const auto requests = server.requests();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(reportEventFromJson(json::parse(requests[static_cast<std::size_t>(i)].body)).message,
            "отчёт " + std::to_string(i));
    EXPECT_EQ(filesIn(folder.path(), ".event"), 0u);
}

TEST(HttpReportClient, TheQueueOnDiskIsBounded)
{
    test::TempFolder folder;
    HttpReportClient client(folder.path());
    auto options = optionsFor(test::LoopbackServer::closedPortURL());
    // With a limit of 3 and 5 undeliverable events, exactly 3 files remain; which three is not
    // checked here.
    options.maxCachedReports = 3;
    client.start(options);
    for (int i = 0; i < 5; ++i)
        client.capture(message("отчёт " + std::to_string(i)));
    client.flush(10);
    EXPECT_EQ(filesIn(folder.path(), ".event"), 3u);
}

TEST(HttpReportClient, ARefusedEventIsDroppedAndAServerErrorKept)
{
    test::LoopbackServer server;
    test::TempFolder folder;
    HttpReportClient client(folder.path());
    client.start(optionsFor(server.url("/e")));
    // A 400 reply drops the event without keeping a file. The 503 reply below keeps its event on
    // disk for a later attempt.
    server.reply({400, "{}", "application/json", {}});
    client.capture(message("плохой"));
    client.flush(5);
    EXPECT_EQ(filesIn(folder.path(), ".event"), 0u);
    server.reply({503, "{}", "application/json", {}});
    client.capture(message("позже"));
    client.flush(5);
    EXPECT_EQ(filesIn(folder.path(), ".event"), 1u);
}

TEST(HttpReportClient, NothingIsSentAfterClose)
{
    test::LoopbackServer server;
    test::TempFolder folder;
    HttpReportClient client(folder.path());
    client.start(optionsFor(server.url("/e")));
    // After close, capture, breadcrumbs and flush must all stay silent.
    client.close();
    client.capture(message("после закрытия"));
    client.addBreadcrumb({ReportLevel::info, "log", "x", 0});
    client.flush(1);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(HttpReportClient, ACrashInAChildLeavesAFileThatTheNextStartSends)
{
    test::TempFolder folder;
    // Adding this variable to the copied environment makes crashHelper take over in the child.
    const std::string variable = "ORVANE_CRASH_HELPER=" + folder.path().string();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    // Re-executes this same test binary through the Linux /proc path.
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child must die by a signal, SIGABRT, and leave exactly one .crash file.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    ASSERT_EQ(filesIn(folder.path(), ".crash"), 1u);

    test::LoopbackServer server;
    HttpReportClient client(folder.path());
    // A fresh client on the same folder finds the crash file at start, sends it as a fatal event,
    // then removes the file.
    client.start(optionsFor(server.url("/e")));
    client.flush(10);
    ASSERT_TRUE(server.waitForRequests(1));
    const ReportEvent crash = reportEventFromJson(json::parse(server.lastRequest().body));
    EXPECT_EQ(crash.level, ReportLevel::fatal);
    ASSERT_EQ(crash.exceptions.size(), 1u);
    EXPECT_EQ(crash.exceptions[0].type, "SIGABRT");
    EXPECT_NE(crash.exceptions[0].value.find("std::runtime_error"), std::string::npos);
    EXPECT_FALSE(crash.exceptions[0].stacktrace.empty());
    EXPECT_EQ(crash.message->find("uncaught in the crash helper"), std::string::npos); // its text stays home
    EXPECT_EQ(filesIn(folder.path(), ".crash"), 0u);
}

TEST(HttpReportClient, ACrashFileBecomesAnEventWithItsFrames)
{
    const std::string text
        = "terminate St13runtime_error\nsignal 6\nframe /home/ann/bin/orvane(main+0x1f)[0x55d0c0ffee]\n"
          "frame /lib/x86_64-linux-gnu/libc.so.6(+0x271ca)[0x7f00]\n";
    // crashEvent parses the text. The terminate line gives the exception type, shown demangled as
    // std::runtime_error. "signal 6" becomes the SIGABRT type. Each frame line gives a package, a
    // function and a hex address. The second argument becomes the event timestamp.
    ReportEvent event = HttpReportClient::crashEvent(text, 5);
    // Scrubbing afterwards turns the home folder in the first frame's package into ~, while the
    // system library path stays unchanged.
    ReportScrubbing::scrub(event);
    ASSERT_EQ(event.exceptions.size(), 1u);
    const auto& e = event.exceptions[0];
    EXPECT_EQ(e.type, "SIGABRT");
    EXPECT_EQ(e.value, "signal 6, uncaught std::runtime_error");
    ASSERT_EQ(e.stacktrace.size(), 2u);
    EXPECT_EQ(e.stacktrace[0].package, "~/bin/orvane");
    EXPECT_EQ(e.stacktrace[0].function, "main+0x1f");
    EXPECT_EQ(e.stacktrace[0].address, 0x55d0c0ffeeu);
    EXPECT_EQ(e.stacktrace[1].package, "/lib/x86_64-linux-gnu/libc.so.6");
    EXPECT_EQ(event.timestamp, 5);
}

TEST(HttpReportClient, AMainThreadSilentForFiveSecondsIsReportedAsAHangOnce)
{
    test::LoopbackServer server;
    test::TempFolder folder;
    ManualScheduler watcher;
    ManualMainThreadDispatcher main;
    HttpReportClient client(folder.path());
    ReportClientOptions options = optionsFor(server.url("/events"));
    // Giving both a main-thread dispatcher and a watcher scheduler makes start run a hang watch
    // with the default 5 s timeout.
    options.mainThread = &main;
    options.hangWatcher = &watcher;
    ASSERT_EQ(options.appHangTimeout, 5.0);
    client.start(options);
    client.addBreadcrumb({ReportLevel::info, "log", "перед зависанием", 1});

    // Answered probes for a minute: nothing to report.
    for (int i = 0; i < 240; ++i) {
        // 240 answered steps of 0.25 s each make one minute of virtual time, and no report comes
        // of them.
        watcher.advance(0.25);
        main.runPending();
    }
    // Then the main thread stops answering for 20 seconds.
    watcher.advance(20);
    // 20 s of silence yields a single AppHang event, not four. The breadcrumb recorded earlier is
    // attached to it.
    client.flush(5);
    ASSERT_TRUE(server.waitForRequests(1));
    const ReportEvent sent = reportEventFromJson(json::parse(server.lastRequest().body));
    ASSERT_EQ(sent.exceptions.size(), 1u);
    EXPECT_EQ(sent.exceptions[0].type, "AppHang");
    // The value gives the timeout, not the full length of the silence.
    EXPECT_EQ(sent.exceptions[0].value, "main thread unresponsive for 5.0 s");
    EXPECT_EQ(sent.message, "Зависание: главный поток не отвечал 5.0 с");
    EXPECT_EQ(sent.fingerprint, std::vector<std::string>{"app-hang"});
    EXPECT_EQ(sent.environment, "development");
    ASSERT_EQ(sent.breadcrumbs.size(), 1u);
    EXPECT_EQ(server.requests().size(), 1u);

    // Closed, the client watches no more.
    client.close();
    // After close, answering the outstanding probe and a further minute bring neither a request
    // nor a scheduled task.
    main.runPending();
    watcher.advance(60);
    client.flush(5);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(watcher.pendingCount(), 0u);
}

TEST(HttpReportClient, WithoutAMainThreadOrATimeoutNoHangIsWatched)
{
    test::TempFolder folder;
    ManualScheduler watcher;
    ManualMainThreadDispatcher main;
    // Each pass leaves out one requirement, first the main thread and then a non-zero timeout.
    // Either one missing is enough for start to schedule nothing.
    for (const bool withMain : {false, true}) {
        HttpReportClient client(folder.path());
        ReportClientOptions options = optionsFor(test::LoopbackServer::closedPortURL());
        options.mainThread = withMain ? &main : nullptr;
        options.appHangTimeout = withMain ? 0 : 5;
        options.hangWatcher = &watcher;
        client.start(options);
        EXPECT_EQ(watcher.pendingCount(), 0u) << "with main thread: " << withMain;
        client.close();
    }
}

} // namespace
} // namespace orvane
