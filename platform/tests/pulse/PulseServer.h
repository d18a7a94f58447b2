#pragma once

// A private PulseAudio daemon for one test binary: a null sink "out" for
// output, a null sink "mic_in" (16 kHz mono) whose monitor, remapped as the
// source "mic", is the default microphone, fed in real time with paplay.
// Everything it and its clients write stays in a temporary folder; the
// daemon and its helpers are stopped by process id.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/tests/support/TempFolder.h"
#include "platform/tests/audio/ChildProcess.h"

namespace orvane::test {

class PulseServer {
public:
    PulseServer()
    {
        for (auto sub : {"home", "run", "config", "state"})
            std::filesystem::create_directories(folder / sub);
        std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
        socket_ = (folder / "native").string();
        // Our own clients (this process, pactl, paplay) must not write into
        // the real home or reach the developer's own sound server.
        keep("HOME", (folder / "home").string());
        keep("XDG_RUNTIME_DIR", (folder / "run").string());
        keep("XDG_CONFIG_HOME", (folder / "config").string());
        keep("XDG_STATE_HOME", (folder / "state").string());
        keep("PULSE_SERVER", "unix:" + socket_);
        keep("PULSE_RUNTIME_PATH", (folder / "run").string());
        ::unsetenv("PULSE_SINK");
        ::unsetenv("PULSE_SOURCE");

        const auto config = folder / "server.pa";
        std::ofstream(config) << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket_ << "\n"
                              << "load-module module-null-sink sink_name=out\n"
                              << "load-module module-null-sink sink_name=mic_in rate=16000 channels=1 format=s16le\n"
                              << "load-module module-remap-source source_name=mic master=mic_in.monitor\n"
                              << "set-default-sink out\n"
                              << "set-default-source mic\n";
        daemon_ = std::make_unique<ChildProcess>(std::vector<std::string>{"pulseaudio", "-n", "-F", config.string(),
            "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no", "--high-priority=no",
            "--disable-shm=yes", "--log-target=stderr"});
        ready_ = waitUntil(60, [] { return !runProgram({"pactl", "info"}).empty(); });
        if (!ready_)
            return;
        // A null sink renders in blocks of up to 2 s unless someone asks for
        // low latency: a permanent low-latency reader, then a suspend and
        // resume, bring a new recorder's first buffer to a few tens of ms.
        // Its sound goes to /dev/null: into a pipe nobody reads it would stall.
        reader_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"parec", "--latency-msec=20", "-d", "mic_in.monitor", "--raw"});
        waitUntil(5, [] { return !runProgram({"pactl", "list", "short", "source-outputs"}).empty(); });
        pactl({"suspend-sink", "mic_in", "1"});
        pactl({"suspend-sink", "mic_in", "0"});
    }
    ~PulseServer()
    {
        reader_.reset();
        daemon_.reset();
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    bool ready() const { return ready_; }
    static std::string pactl(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"pactl"};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProgram(argv);
    }
    // Plays a WAV file into the virtual microphone, in real time; returns when it has been played.
    static bool playIntoMicrophone(const std::filesystem::path& wav)
    {
        int status = -1;
        runProgram({"paplay", "-d", "mic_in", wav.string()}, &status);
        return status == 0;
    }

    TempFolder folder;

private:
    void keep(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    std::string socket_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::unique_ptr<ChildProcess> daemon_;
    std::unique_ptr<ChildProcess> reader_;
    bool ready_ = false;
};

// Lets the server play for a while.
inline void pause(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace orvane::test
