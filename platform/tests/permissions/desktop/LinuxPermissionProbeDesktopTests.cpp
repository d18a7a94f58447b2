// The Linux permission probe against the real services it asks: a private
// PulseAudio daemon, a private session bus with the accessibility bus on it,
// and an Xvfb display, all started by this test and stopped by process id.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/tests/support/TempFolder.h"
#include "kit/tests/support/HeadlessDesktop.h"
#include "platform/fake/FakeProcessLauncher.h"
#include "platform/permissions/LinuxPermissionProbe.h"
#include "platform/tests/audio/ChildProcess.h"

namespace orvane {
namespace {

using P = SystemPermission;
using Steady = std::chrono::steady_clock;

// A PulseAudio daemon with one null sink, whose monitor is the default
// source, on a socket in a temporary folder. This process's PULSE_SERVER
// points at it for the whole test binary, also after the daemon is stopped.
class SoundServer {
public:
    SoundServer()
    {
        std::filesystem::create_directories(folder.path() / "home");
        socket_ = (folder.path() / "native").string();
        // Neither the daemon nor its clients write into the real home.
        ::setenv("HOME", (folder.path() / "home").c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        ::setenv("PULSE_RUNTIME_PATH", folder.path().c_str(), 1);
        ::unsetenv("PULSE_SOURCE");
        const auto config = folder.path() / "server.pa";
        std::ofstream(config) << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket_ << "\n"
                              << "load-module module-null-sink sink_name=out rate=16000 channels=1\n"
                              << "set-default-source out.monitor\n";
        daemon_ = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{"pulseaudio", "-n", "-F", config.string(), "--daemonize=no", "--exit-idle-time=-1",
                "--use-pid-file=no", "--realtime=no", "--high-priority=no", "--disable-shm=yes"});
        ready_ = test::waitUntil(60, [] { return !test::runProgram({"pactl", "info"}).empty(); });
    }
    bool ready() const { return ready_; }
    bool running() const { return daemon_ != nullptr; }
    void stop() { daemon_.reset(); }

    test::TempFolder folder;

private:
    std::string socket_;
    std::unique_ptr<test::ChildProcess> daemon_;
    bool ready_ = false;
};

class ProbeOnADesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        try {
            desktop = new test::HeadlessDesktop(test::HeadlessDesktop::Options{.accessibilityBus = true});
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }
        // Qt's session bus is the desktop's from the first use on.
        desktop->exportEnvironment();
        static int argc = 1;
        static char name[] = "orvane_platform_permissions_desktop_tests";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        sound = new SoundServer;
        if (!sound->ready())
            error = "pulseaudio did not start";
    }
    static void TearDownTestSuite()
    {
        delete sound;
        sound = nullptr;
        delete app;
        app = nullptr;
        delete desktop;
        desktop = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(error.empty()) << error; }

    static inline test::HeadlessDesktop* desktop = nullptr;
    static inline QCoreApplication* app = nullptr;
    static inline SoundServer* sound = nullptr;
    static inline std::string error;

    FakeProcessLauncher launcher;
    LinuxPermissionProbe probe{launcher, [](P) {}};
};

TEST_F(ProbeOnADesktop, TheXServerGrantsKeysInputAndScreen)
{
    for (auto p : {P::postEvents, P::inputMonitoring, P::screenRecording, P::speechRecognition})
        EXPECT_EQ(probe.status(p), PermissionStatus::granted) << SystemPermissions::id(p);
}

TEST_F(ProbeOnADesktop, AccessibilityIsDeniedUntilAskingSwitchesItOn)
{
    EXPECT_EQ(probe.status(P::accessibility), PermissionStatus::denied)
        << "a fresh accessibility bus starts switched off";
    EXPECT_TRUE(probe.requestWithoutWaiting(P::accessibility));
    EXPECT_EQ(probe.status(P::accessibility), PermissionStatus::granted);
    bool answer = false;
    probe.requestAndWait(P::accessibility, [&](bool granted) { answer = granted; });
    EXPECT_TRUE(answer);
    // Switched off by someone else, it reads as denied again.
    ASSERT_EQ(desktop->run({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                  "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                  "variant:boolean:false"}),
        0);
    EXPECT_EQ(probe.status(P::accessibility), PermissionStatus::denied);
}

// Last: stops the sound server.
TEST_F(ProbeOnADesktop, TheMicrophoneIsGrantedWhileTheSoundServerRunsAndDeniedOnceItStops)
{
    ASSERT_TRUE(sound->running());
    EXPECT_EQ(probe.status(P::microphone), PermissionStatus::granted);
    bool answer = false;
    probe.requestAndWait(P::microphone, [&](bool granted) { answer = granted; });
    EXPECT_TRUE(answer);

    // The application's probe tries the microphone off the main thread.
    ManualScheduler main;
    int changes = 0;
    LinuxPermissionProbe application(launcher, [](P) {});
    application.checkMicrophoneInBackground(main, [&] { ++changes; });
    EXPECT_EQ(application.status(P::microphone), PermissionStatus::granted) << "the first answer is read at once";

    sound->stop();
    EXPECT_EQ(application.status(P::microphone), PermissionStatus::granted)
        << "the last answer, while a new try runs elsewhere";
    EXPECT_TRUE(test::waitUntil(60, [&] {
        main.runPending();
        return changes > 0;
    })) << "the try that found the server gone did not say so";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(application.status(P::microphone), PermissionStatus::denied);

    const auto started = Steady::now();
    EXPECT_EQ(probe.status(P::microphone), PermissionStatus::denied);
    // Found out at once, not after a hang (the limit is far above the worst case).
    EXPECT_LT(Steady::now() - started, std::chrono::seconds(30)) << "a missing server held up the check";
    EXPECT_TRUE(test::runProgram({"pactl", "info"}).empty()) << "the check started no sound server of its own";
}

} // namespace
} // namespace orvane
