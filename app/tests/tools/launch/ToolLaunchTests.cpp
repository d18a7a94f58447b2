/*
 * Tests the tools' command-line entry, both by calling it in this process and by running a
 * separate program built around it, checking exit codes, standard output and error, and the files
 * each run leaves. The in-process loop checks that launches the tools decline return no code,
 * print nothing and create no application object. ProbeProcess runs the program named by
 * ORVANE_TOOL_PROGRAM; a test can write its settings first and read its defaults file, folder and
 * log afterwards. Most checks compare exact output lines, some of them Russian messages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/tests/tools/SpeechFixtures.h"
#include "app/tests/tools/ToolProcess.h"
#include "app/tools/ReportTools.h"
#include "app/tools/launch/ToolLaunch.h"
#include "core/diagnostics/ErrorReporter.h"
#include "core/services/EngineCatalog.h"
#include "core/settings/AppSettings.h"

using namespace orvane;
using namespace orvane::test;
using testing::HasSubstr;

namespace {

// The stand-in program: its entry is the tools' door and nothing else.
class ProbeProcess : public ToolProcess {
public:
    ProbeProcess()
        : ToolProcess(ORVANE_TOOL_PROGRAM)
    {
    }
};

} // namespace

TEST(ToolLaunch, ALaunchWithoutAToolTouchesNothing)
{
    // Every list here, from a bare program name to a tool option without its value or an unknown
    // option, must fall through with no exit code.
    for (std::vector<std::string> arguments : {std::vector<std::string>{"orvane"}, {"orvane", "--transcribe"},
             {"orvane", "--no-vad"}, {"orvane", "--mode", "Письмо"}, {"orvane", "--report"}, {"orvane", "--download"},
             {"orvane", "--unknown"}}) {
        // The loop variable is a copy, so data() gives the writable char* that argv needs, and the
        // strings outlive the call.
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        testing::internal::CaptureStdout();
        EXPECT_EQ(CLITools::runIfRequested(static_cast<int>(argv.size()), argv.data()), std::nullopt);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // No application object: the normal start-up makes its own.
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
    // The same through the program: its own start-up follows.
    ProbeProcess process;
    // The probe returns 42 only when the entry returns no code, so 42 with empty output shows the
    // tools declined this launch.
    const ToolRunResult run = process.run({"--transcribe"});
    EXPECT_EQ(run.exitCode, 42);
    EXPECT_EQ(run.out, "");
}

TEST(ToolLaunch, HelpListsTheOptions)
{
    ProbeProcess process;
    const ToolRunResult run = process.run({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.out, HasSubstr("--list-engines"));
    EXPECT_THAT(run.out, HasSubstr("--as-dictation"));
    EXPECT_EQ(run.err, "");
}

TEST(ToolLaunch, TheEngineListRunsWithoutADisplayAndLeavesTheSettingsFileAlone)
{
    ProbeProcess process;
    AppSettings settings;
    settings.recognition.useVAD = false;
    process.writeSettings(settings);
    // The bytes are kept so the check after the run can show the listing read the settings without
    // rewriting them.
    const std::string before = readAll(process.defaultsFile());

    const ToolRunResult run = process.run({"--list-engines"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = run.lines();
    // One line per catalog entry, local engines first and then cloud ones; rfind at position 0 is
    // a starts-with test on "id<TAB>name<TAB>".
    ASSERT_EQ(lines.size(), EngineCatalog::all().size()) << run.out;
    std::size_t row = 0;
    for (const auto& rows : {EngineCatalog::local(), EngineCatalog::cloud()}) {
        for (const auto& info : rows) {
            EXPECT_EQ(lines[row].rfind(info.id + "\t" + info.name + "\t", 0), 0u) << lines[row];
            ++row;
        }
    }
    EXPECT_EQ(readAll(process.defaultsFile()), before);
    // A count of one entry in the settings folder shows no backup or temporary file was made
    // beside the settings.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(process.defaultsFile().parent_path()),
                  std::filesystem::directory_iterator()),
        1);
}

TEST(ToolLaunch, ADamagedSettingsFileIsNeitherMovedNorRewritten)
{
    ProbeProcess process;
    // Text that is not JSON: the unknown engine still gets its one-line answer with exit 0, and
    // the file keeps these exact bytes.
    process.writeDefaults("{ not json");
    const ToolRunResult run = process.run({"--download", "no.such.engine"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "❌ no.such.engine: unavailable: Неизвестный движок\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readAll(process.defaultsFile()), "{ not json");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(process.defaultsFile().parent_path()),
                  std::filesystem::directory_iterator()),
        1);
}

TEST(ToolLaunch, EveryToolEndsTheProcessWithItsLines)
{
    ProbeProcess process;
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    // Each case is a failure the tool reports on standard output, yet the process still ends with
    // exit 0 and nothing on standard error.
    const std::vector<Case> cases{
        {{"--rewrite", "привет", "--mode", "Нет такого"}, "⚠️ --mode <name> is required\n"},
        {{"--transcribe", (process.folder() / "missing.wav").string(), "--as-dictation"}, "❌ no audio file\n"},
        {{"--transcribe", spokenWav(process.folder(), "short.wav", "hello", "en-us").string(), "--engine", "no.such"},
            "❌ engine not available: no.such\n"},
        {{"--send-test-report"},
            std::string("⚠️ отправка отчётов выключена в настройках — ")
                + "включи «Отправлять отчёты об ошибках» или добавь --report, чтобы проверить отчёты\n"},
    };
    for (const auto& c : cases) {
        const ToolRunResult run = process.run(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments[0];
        EXPECT_EQ(run.out, c.out) << c.arguments[0];
        EXPECT_EQ(run.err, "") << c.arguments[0];
    }
}

TEST(ToolLaunch, TheTestReportWithReportingOnIsFiledThroughTheLogAndConfirmed)
{
    // With a build endpoint the run would file the report with a real service, so the check runs
    // only in builds without one.
    if (!ErrorReporter::buildEndpoint().empty())
        GTEST_SKIP() << "this build sends reports to a real service";
    ProbeProcess process;
    const ToolRunResult run = process.run({"--send-test-report", "--report"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
        "✅ отправлено — смотри Issues проекта orvane в " + CLITools::reportServiceName(ErrorReporter::buildEndpoint())
            + "\n");
    EXPECT_THAT(readAll(process.logFile()), HasSubstr("[ERROR] Тестовый отчёт из командной строки"));
}

TEST(ToolLaunch, TheCrashTestWithoutAnEndpointSaysSoAndEnds)
{
    ProbeProcess process;
    // A single output line shows the crash test, lacking an endpoint, ends the run before the
    // engine listing that follows it.
    const ToolRunResult run = process.run({"--crash", "--list-engines"});
    EXPECT_EQ(run.exitCode, 0);
    const auto lines = run.lines();
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(
        lines[0].rfind("⚠️ у приложения нет адреса сервиса отчётов (DSN)", 0), 0u)
        << lines[0];
}

TEST(ToolLaunch, TheSystemRecogniserTranscribesASpokenFileEndToEnd)
{
    ProbeProcess process;
    AppSettings settings;
    settings.recognition.language = LanguageSet({"en"});
    settings.recognition.activeEngineID = "apple.speech";
    process.writeSettings(settings);
    const auto wav = spokenWav(process.folder(), "hello.wav", "hello world", "en-us");

    const ToolRunResult run = process.run({"--transcribe", wav.string()});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto lines = run.lines();
    ASSERT_EQ(lines.size(), 3u) << run.out << run.err;
    EXPECT_EQ(lines[0].rfind("engine: apple.speech  audio: ", 0), 0u) << lines[0];
    // The small recogniser's English words vary with the voice; what it heard is on the raw line.
    EXPECT_EQ(lines[1].rfind("raw:     ", 0), 0u) << lines[1];
    // A raw line longer than its prefix shows the recogniser heard at least something, whatever
    // the exact words.
    EXPECT_GT(lines[1].size(), std::string("raw:     ").size()) << run.out;
    EXPECT_EQ(lines[2].rfind("cleaned: ", 0), 0u);
}
