#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/tests/tools/ToolHarness.h"
#include "app/tools/ReportTools.h"
#include "app/tools/ToolRun.h"
#include "core/diagnostics/ReportsConsent.h"
#include "core/tests/diagnostics/FakeReportClient.h"

using namespace orvane;
using namespace orvane::CLITools;
using namespace orvane::test;
using testing::ElementsAre;

namespace {

struct ReportRig {
    ReportRig() { reporter.configure("https://key@reports.example.org/7"); }
    ReportAccess access(bool consent)
    {
        return ReportAccess{reporter, consent, reportServiceName("https://key@reports.example.org/7"),
            [this](std::string_view message) {
                reporter.report(message, Reporter::Level::error, "tools/test:1", {}, ReportPolicy::always);
            }};
    }
    std::size_t events()
    {
        const std::lock_guard lock(log.mutex);
        return log.events.size();
    }

    FakeReportLog log;
    ManualMainThreadDispatcher main;
    Reporter reporter{[this] { return std::make_unique<FakeReportClient>(log); }, main};
};

} // namespace

TEST(ReportTools, TheTestReportIsSentAndConfirmed)
{
    ReportRig rig;
    ToolHarness h;
    auto context = h.context();
    auto access = rig.access(true);
    const Arguments arguments{"orvane", "--send-test-report"};

    runTool(choose(arguments), arguments, context, access);

    EXPECT_THAT(h.lines(), ElementsAre("✅ отправлено — смотри Issues проекта orvane в reports.example.org"));
    EXPECT_THAT(h.waited, ElementsAre(1.5, 1.0));
    EXPECT_TRUE(rig.reporter.isEnabled());
    ASSERT_EQ(rig.events(), 1u);
    EXPECT_EQ(rig.log.events[0].message, testReportMessage);
    EXPECT_GE(rig.log.flushes, 1);
    EXPECT_EQ(h.logFlushes, 0);
}

TEST(ReportTools, NothingIsSentWithoutConsentUnlessReportIsGiven)
{
    {
        ReportRig rig;
        ToolHarness h;
        auto context = h.context();
        auto access = rig.access(false);
        const Arguments arguments{"orvane", "--send-test-report"};
        runTool(choose(arguments), arguments, context, access);
        ASSERT_EQ(h.lines().size(), 1u);
        EXPECT_EQ(h.lines()[0].rfind("⚠️ отправка отчётов выключена", 0), 0u);
        EXPECT_FALSE(rig.reporter.isEnabled());
        EXPECT_EQ(rig.events(), 0u);
    }
    {
        ReportRig rig;
        ToolHarness h;
        auto context = h.context();
        auto access = rig.access(false);
        const Arguments arguments{"orvane", "--report", "--send-test-report"};
        runTool(choose(arguments), arguments, context, access);
        EXPECT_THAT(h.lines(), ElementsAre("✅ отправлено — смотри Issues проекта orvane в reports.example.org"));
        EXPECT_EQ(rig.events(), 1u);
    }
}

TEST(ReportTools, ReportTurnsReportingOnBeforeTheToolRuns)
{
    ReportRig rig;
    ToolHarness h;
    bool enabledDuringTheTool = false;
    h.loadAudio = [&](const std::filesystem::path&) -> AudioClip {
        enabledDuringTheTool = rig.reporter.isEnabled();
        throw OrvaneError::badResponse("формат файла");
    };
    auto context = h.context();
    auto access = rig.access(false);
    const Arguments arguments{"orvane", "--report", "--transcribe", "a.wav", "--as-dictation"};
    runTool(choose(arguments), arguments, context, access);
    EXPECT_TRUE(enabledDuringTheTool);
    EXPECT_THAT(h.lines(), ElementsAre("❌ no audio file"));
}

TEST(ReportTools, TheServiceIsNamedByTheEndpointsHost)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://key@reports.example.org/7", "reports.example.org"},
        {"https://reports.example.org:8443/api/7", "reports.example.org"},
        {"http://user:secret@10.0.0.5:9000/1?x=1", "10.0.0.5"},
        {"", "сервисе отчётов"},
        {"https://", "сервисе отчётов"},
    };
    for (const auto& [endpoint, name] : cases)
        EXPECT_EQ(reportServiceName(endpoint), name) << endpoint;
}
