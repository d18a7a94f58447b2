#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "app/tests/tools/SpeechFixtures.h"
#include "app/tools/launch/ToolLaunch.h"
#include "core/common/Json.h"
#include "core/services/EngineCatalog.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/tests/support/LoopbackServer.h"
#include "core/tests/support/TempFolder.h"

using namespace orvane;
using namespace orvane::test;
using testing::HasSubstr;

namespace {

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

struct ToolRunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines() const { return linesOf(out); }
};

// The program, started in a home of its own with no display, no session bus
// and no reachable model hub.
class ToolProcess {
public:
    ToolProcess()
    {
        for (const char* name : {"config", "data", "state", "cache"})
            std::filesystem::create_directories(home_.path() / name);
    }

    std::filesystem::path configFolder() const { return home_.path() / "config"; }
    std::filesystem::path folder() const { return home_.path(); }
    std::filesystem::path defaultsFile() const { return configFolder() / "orvane" / "defaults.json"; }

    void writeDefaults(const std::string& bytes)
    {
        std::filesystem::create_directories(defaultsFile().parent_path());
        std::ofstream(defaultsFile(), std::ios::binary) << bytes;
    }
    void writeSettings(const AppSettings& settings)
    {
        writeDefaults(json::dump(json::Value{{std::string(SettingsStore::key), settings.toJson()}}));
    }

    ToolRunResult run(const std::vector<std::string>& arguments) const
    {
        const auto out = home_.path() / "stdout";
        const auto err = home_.path() / "stderr";
        std::string command = "env -i PATH=/usr/bin:/bin HOME=" + shellQuoted(home_.path().string())
            + " XDG_CONFIG_HOME=" + shellQuoted(configFolder().string())
            + " XDG_DATA_HOME=" + shellQuoted((home_.path() / "data").string())
            + " XDG_STATE_HOME=" + shellQuoted((home_.path() / "state").string())
            + " XDG_CACHE_HOME=" + shellQuoted((home_.path() / "cache").string())
            + " DBUS_SESSION_BUS_ADDRESS=unix:path=" + shellQuoted((home_.path() / "no-bus").string())
            + " ORVANE_MODEL_HUB=" + shellQuoted(LoopbackServer::closedPortURL()) + " LANG=C.UTF-8";
        for (const char* passed : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* value = std::getenv(passed))
                command += std::string(" ") + passed + "=" + shellQuoted(value);
        }
        command += " " + shellQuoted(ORVANE_TOOL_PROGRAM);
        for (const auto& argument : arguments)
            command += " " + shellQuoted(argument);
        command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string());
        const int status = std::system(command.c_str());
        ToolRunResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readAll(out);
        result.err = readAll(err);
        return result;
    }

private:
    TempFolder home_;
};

} // namespace

TEST(ToolLaunch, ALaunchWithoutAToolTouchesNothing)
{
    for (std::vector<std::string> arguments : {std::vector<std::string>{"orvane"}, {"orvane", "--transcribe"},
             {"orvane", "--no-vad"}, {"orvane", "--mode", "Письмо"}, {"orvane", "--report"}, {"orvane", "--download"},
             {"orvane", "--unknown"}}) {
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
    ToolProcess process;
    const ToolRunResult run = process.run({"--transcribe"});
    EXPECT_EQ(run.exitCode, 42);
    EXPECT_EQ(run.out, "");
}

TEST(ToolLaunch, HelpListsTheOptions)
{
    ToolProcess process;
    const ToolRunResult run = process.run({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.out, HasSubstr("--list-engines"));
    EXPECT_THAT(run.out, HasSubstr("--as-dictation"));
    EXPECT_EQ(run.err, "");
}

TEST(ToolLaunch, TheEngineListRunsWithoutADisplayAndLeavesTheSettingsFileAlone)
{
    ToolProcess process;
    AppSettings settings;
    settings.recognition.useVAD = false;
    process.writeSettings(settings);
    const std::string before = readAll(process.defaultsFile());

    const ToolRunResult run = process.run({"--list-engines"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = run.lines();
    ASSERT_EQ(lines.size(), EngineCatalog::all().size()) << run.out;
    std::size_t row = 0;
    for (const auto& rows : {EngineCatalog::local(), EngineCatalog::cloud()}) {
        for (const auto& info : rows) {
            EXPECT_EQ(lines[row].rfind(info.id + "\t" + info.name + "\t", 0), 0u) << lines[row];
            ++row;
        }
    }
    EXPECT_EQ(readAll(process.defaultsFile()), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(process.defaultsFile().parent_path()),
                  std::filesystem::directory_iterator()),
        1);
}

TEST(ToolLaunch, ADamagedSettingsFileIsNeitherMovedNorRewritten)
{
    ToolProcess process;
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
    ToolProcess process;
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    const std::vector<Case> cases{
        {{"--rewrite", "привет", "--mode", "Нет такого"}, "⚠️ --mode <name> is required\n"},
        {{"--transcribe", (process.folder() / "missing.wav").string(), "--as-dictation"}, "❌ no audio file\n"},
        {{"--transcribe", spokenWav(process.folder(), "short.wav", "hello", "en-us").string(), "--engine", "no.such"},
            "❌ engine not available: no.such\n"},
        {{"--send-test-report"},
            "⚠️ отправка отчётов выключена в настройках — включи «Send error reports» или добавь "
            "--report, "
            "чтобы проверить отчёты\n"},
    };
    for (const auto& c : cases) {
        const ToolRunResult run = process.run(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments[0];
        EXPECT_EQ(run.out, c.out) << c.arguments[0];
        EXPECT_EQ(run.err, "") << c.arguments[0];
    }
}

TEST(ToolLaunch, TheCrashTestWithoutAnEndpointSaysSoAndEnds)
{
    ToolProcess process;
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
    ToolProcess process;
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
    EXPECT_GT(lines[1].size(), std::string("raw:     ").size()) << run.out;
    EXPECT_EQ(lines[2].rfind("cleaned: ", 0), 0u);
}
