/*
 * Writes a one-module configuration into a temporary folder, starts PulseAudio on it with a socket
 * in that folder, and polls until pactl gets an answer at that address. sources() asks the same
 * address later.
 */
#include "tests/e2e/MicrophonelessSoundServer.h"

#include <fstream>

namespace orvane::e2e {

MicrophonelessSoundServer::MicrophonelessSoundServer()
{
    const auto socket = folder_.path() / "native";
    address_ = "unix:" + socket.string();
    // Only the protocol: no sink, no source, nothing loaded on its own (-n).
    const auto config = folder_.path() / "server.pa";
    // auth-anonymous=1 lets the application connect over the socket without a cookie.
    std::ofstream(config) << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket.string()
                          << "\n";
    daemon_ = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{"pulseaudio", "-n", "-F", config.string(), "--daemonize=no", "--exit-idle-time=-1",
            "--use-pid-file=no", "--realtime=no", "--high-priority=no", "--disable-shm=yes", "--log-target=stderr"});
    // Waits up to 60 seconds. If pactl's info output stays empty, ready_ stays false and nothing
    // is thrown.
    ready_ = test::waitUntil(60, [&] { return !test::runProgram({"pactl", "-s", address_, "info"}).empty(); });
}

std::string MicrophonelessSoundServer::sources() const
{
    return test::runProgram({"pactl", "-s", address_, "list", "short", "sources"});
}

} // namespace orvane::e2e
