// The guide's permission rows through the application binary on a computer
// without a microphone (a sound server with no device): on a desktop whose
// settings panel is unknown, "Открыть настройки" shows a notice that says
// what to do; and a microphone that appears while the user is elsewhere shows
// as granted once the user comes back to the guide.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/SystemPermission.h"
#include "platform/tests/audio/ChildProcess.h"
#include "tests/e2e/AccessibleUI.h"
#include "tests/e2e/DictationFixture.h"
#include "tests/e2e/MicrophonelessSoundServer.h"

namespace orvane::e2e {
namespace {

const char* const guideTitle = "Добро пожаловать в Orvane";

class PermissionRowTest : public DictationFixture {
protected:
    void SetUp() override
    {
        DictationFixture::SetUp();
        ASSERT_TRUE(bare.ready()) << "the second sound server did not start";
        // A desktop without a known settings panel.
        launch(OrvaneApp::cloudSettings(),
            {{"PULSE_SERVER", bare.address()}, {"XDG_CURRENT_DESKTOP", "Openbox"}, {"LANGUAGE", "ru"}});
        ASSERT_TRUE(test::waitUntil(60, [this] { return AccessibleUI::topLevel(app->pid(), guideTitle).has_value(); }))
            << "the guide did not open for the missing microphone";
        // To the permissions, wherever the guide was left before: from its
        // first step with "Далее", from a later one through its sidebar.
        const auto shown = AccessibleUI::waitForPrefix(app->pid(), "Шаг ", "label");
        ASSERT_TRUE(shown) << tree();
        const auto step = AccessibleUI::waitFor(
            app->pid(), shown->name() == "Шаг 1 из 5" ? "Далее" : "Разрешения", "push button");
        ASSERT_TRUE(step && step->press()) << tree();
        ASSERT_TRUE(AccessibleUI::waitFor(app->pid(), "Шаг 2 из 5", "label")) << tree();
    }

    // Whether the microphone's row offers a button (asking or opening the settings).
    bool rowAsks() const
    {
        const auto application = AccessibleUI::application(app->pid());
        return application
            && (application->find("Разрешить: Микрофон", "push button")
                || application->find("Открыть настройки: Микрофон", "push button"));
    }

    std::string tree() const
    {
        const auto application = AccessibleUI::application(app->pid());
        return application ? application->describe() : "(the application is not on the accessibility bus)";
    }

    MicrophonelessSoundServer bare;
};

TEST_F(PermissionRowTest, OpeningTheSettingsOfAnUnknownDesktopShowsWhatToDo)
{
    // Asked once (nothing to grant here), the row then offers the settings.
    const auto ask = AccessibleUI::waitFor(app->pid(), "Разрешить: Микрофон", "push button");
    ASSERT_TRUE(ask && ask->press()) << tree();
    const auto open = AccessibleUI::waitFor(app->pid(), "Открыть настройки: Микрофон", "push button");
    ASSERT_TRUE(open && open->press()) << tree();

    const SystemPermissions::Help help = SystemPermissions::help(SystemPermission::microphone);
    const auto notice = AccessibleUI::waitForPrefix(app->pid(), help.title, "alert", 60);
    ASSERT_TRUE(notice) << "nothing told the user what to do\n" << tree();
    EXPECT_EQ(notice->name(), help.title + ". " + help.detail);
    screenshot("microphone-help");
}

TEST_F(PermissionRowTest, AMicrophoneThatAppearsMeanwhileShowsWhenTheUserComesBack)
{
    ASSERT_TRUE(rowAsks()) << tree();
    // The user puts the guide away and plugs a microphone in.
    const auto active = [] {
        // Each look starts a program: not too often.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return test::runProgram({"xdotool", "getactivewindow", "getwindowpid"});
    };
    const std::string ours = std::to_string(app->pid());
    E2EDesktop::launch({"xdotool", "search", "--name", guideTitle, "windowminimize"})->wait(20);
    ASSERT_TRUE(test::waitUntil(60, [&] { return !active().starts_with(ours); })) << "the guide stayed active";
    const std::string server = bare.address();
    ASSERT_FALSE(
        test::runProgram({"pactl", "-s", server, "load-module", "module-null-sink", "sink_name=plugged"}).empty());
    test::runProgram({"pactl", "-s", server, "set-default-source", "plugged.monitor"});
    ASSERT_NE(bare.sources(), "") << "the microphone did not appear";

    // Back to the guide.
    E2EDesktop::launch({"wmctrl", "-a", guideTitle})->wait(20);
    ASSERT_TRUE(test::waitUntil(60, [&] { return active().starts_with(ours); })) << "the guide did not come back";
    const bool granted = test::waitUntil(60, [this] {
        if (!rowAsks())
            return true;
        // Walking the tree costs the application time: not too often.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return false;
    });
    screenshot("microphone-plugged");
    EXPECT_TRUE(granted) << "the row still asks for the microphone\n" << tree();
}

} // namespace
} // namespace orvane::e2e
