#pragma once

// A tool run of a program whose entry asks the tools' door first (the
// application itself, or a stand-in), started in a home of its own: private
// XDG folders and temporary folder, no display, the session bus and the
// model hub the test names (by default none that answers), its log in the
// home and never in the system log. Its standard output and error and its
// exit code come back.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "app/tests/tools/SpeechFixtures.h"
#include "core/common/Json.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/tests/support/LoopbackServer.h"
#include "core/tests/support/TempFolder.h"

namespace orvane::test {

inline std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::vector<std::string> linesOf(const std::string& text)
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

class ToolProcess {
public:
    explicit ToolProcess(std::filesystem::path program)
        : program_(std::move(program))
    {
        for (const char* name : {"config", "data", "state", "cache", "tmp"})
            std::filesystem::create_directories(home_.path() / name);
        environment_ = {
            {"PATH", "/usr/bin:/bin"},
            {"HOME", home_.path().string()},
            {"XDG_CONFIG_HOME", configFolder().string()},
            {"XDG_DATA_HOME", (home_.path() / "data").string()},
            {"XDG_STATE_HOME", (home_.path() / "state").string()},
            {"XDG_CACHE_HOME", (home_.path() / "cache").string()},
            {"TMPDIR", (home_.path() / "tmp").string()},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home_.path() / "no-bus").string()},
            {"ORVANE_MODEL_HUB", LoopbackServer::closedPortURL()},
            // The log goes to the temporary folder and not to the system log.
            {"ORVANE_UNDER_TESTS", "1"},
            {"LANG", "C.UTF-8"},
        };
        for (const char* passed : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "OMP_WAIT_POLICY"}) {
            if (const char* value = std::getenv(passed))
                environment_[passed] = value;
        }
    }

    std::filesystem::path folder() const { return home_.path(); }
    std::filesystem::path configFolder() const { return home_.path() / "config"; }
    std::filesystem::path defaultsFile() const { return configFolder() / "orvane" / "defaults.json"; }
    // The application's support folder ("history.sqlite", "Models/").
    std::filesystem::path supportFolder() const { return home_.path() / "data" / "Orvane"; }
    std::filesystem::path logFile() const { return home_.path() / "tmp" / "OrvaneTestLogs" / "orvane.log"; }

    // Sets (or, with an empty value, removes) a variable of the runs' environment.
    void setEnvironment(const std::string& name, const std::string& value)
    {
        if (value.empty())
            environment_.erase(name);
        else
            environment_[name] = value;
    }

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
        std::string command = "env -i";
        for (const auto& [name, value] : environment_)
            command += " " + name + "=" + shellQuoted(value);
        command += " " + shellQuoted(program_.string());
        for (const auto& argument : arguments)
            command += " " + shellQuoted(argument);
        command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string()) + " </dev/null";
        const int status = std::system(command.c_str());
        ToolRunResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readAll(out);
        result.err = readAll(err);
        return result;
    }

private:
    std::filesystem::path program_;
    TempFolder home_;
    std::map<std::string, std::string> environment_;
};

} // namespace orvane::test
