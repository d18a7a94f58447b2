// The application binary in a tray, as a user runs it: started on a private
// X server under the test's tray host (a StatusNotifierWatcher on a private
// session bus, without a sound server, a keyring or the accessibility bus),
// its icon and menu read over D-Bus as a desktop's tray reads them, a link
// handed to it through xdg-open and its scheme handler, and quit from its
// menu. Pictures go to artefacts/app in the build folder.

#include <QCoreApplication>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include "app/tests/menu/tray/TrayProbe.h"
#include "app/tests/menu/tray/TrayTestBus.h"
#include "core/common/DefaultsStore.h"
#include "core/common/XdgPaths.h"
#include "core/engine/EngineID.h"
#include "core/settings/SettingsStore.h"

namespace orvane::menu {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::MenuNode;
using test::TrayProbe;

orvane::test::HeadlessDesktop* theDesktop = nullptr;
test::TrayTestBus* theBus = nullptr;
QCoreApplication* theQt = nullptr;

// The X server, the session bus and the tray host, up before any start of
// the application: Qt asks once per process whether a tray is there.
class AppTrayEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        theDesktop = new orvane::test::HeadlessDesktop();
        // This process and what it starts use the desktop's folders and display.
        theDesktop->exportEnvironment();
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
        // No sound server: the application must not find the developer's.
        ::setenv("PULSE_SERVER", ("unix:" + (theDesktop->folder() / "no-pulse").string()).c_str(), 1);
        theBus = new test::TrayTestBus(*theDesktop);
        theBus->startHost();
        static int argc = 1;
        static char name[] = "orvane_app_on_tray_tests";
        static char* argv[] = {name, nullptr};
        theQt = new QCoreApplication(argc, argv);
    }
    void TearDown() override
    {
        delete theQt;
        delete theBus;
        delete theDesktop;
    }
};

[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new AppTrayEnvironment);

std::string fileText(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void saveArtefact(const QImage& image, const std::string& name)
{
    fs::create_directories(ORVANE_ARTEFACTS_DIR);
    image.save(QString::fromStdString(std::string(ORVANE_ARTEFACTS_DIR) + "/" + name));
}

class AppOnTray : public ::testing::Test {
protected:
    AppOnTray()
    {
        // Every test is a user of its own: nothing stored by an earlier one.
        for (const auto& folder : {XdgPaths::configHome(), XdgPaths::dataHome(), XdgPaths::stateHome()}) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }
    ~AppOnTray() override
    {
        if (app_ > 0)
            orvane::test::HeadlessDesktop::stop(app_);
    }

    // Starts the binary and waits until its tray item registered with the host.
    void start()
    {
        app_ = theDesktop->spawn({ORVANE_APP});
        const auto line = theBus->waitForHost("item ", 60s);
        ASSERT_TRUE(line) << "the application's tray item never registered";
        probe.service = QString::fromStdString(*line).split(' ').value(1);
    }

    // The exit status once the application ended by itself; nothing when it
    // still runs after `limit`.
    std::optional<int> exitStatus(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(app_, &status, WNOHANG) == app_) {
                app_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            test::pump(20ms);
        }
        return std::nullopt;
    }

    // Chooses the menu's quit item and expects a clean end.
    void quitFromTheMenu()
    {
        const MenuNode menu = probe.openMenu();
        const MenuNode* quit = menu.find("Выйти из Orvane");
        ASSERT_NE(quit, nullptr);
        probe.clickWithoutAnswer(*quit);
        EXPECT_EQ(exitStatus(60s), 0) << "the quit item ends the application cleanly";
    }

    static bool logHas(const std::string& line)
    {
        return fileText(XdgPaths::logFolder() / "orvane.log").find(line) != std::string::npos;
    }

    TrayProbe probe{theBus->address()};
    pid_t app_ = -1;
};

TEST_F(AppOnTray, AFreshUserSeesTheProblemIconAndTheFullMenuAndQuitsFromIt)
{
    start();
    // Neither the microphone nor the accessibility bus is there, and the
    // onboarding has not been done.
    EXPECT_TRUE(probe.waitForIcon(StatusIcon::problem));
    const auto pixmaps = probe.icon();
    ASSERT_FALSE(pixmaps.empty());
    saveArtefact(test::pictureOf(pixmaps.back()), "app-icon-fresh-user.png");
    EXPECT_EQ(probe.property("org.kde.StatusNotifierItem", "Status").toString(), "Active");

    const MenuNode menu = probe.openMenu();
    const std::vector<QString> labels = menu.labels();
    ASSERT_GE(labels.size(), 18u);
    EXPECT_EQ(labels[0], "Нет доступа: микрофон, Универсальный доступ");
    EXPECT_EQ(labels[1], "---");
    EXPECT_EQ(labels[2], "Начать диктовку");
    EXPECT_TRUE(labels[4].startsWith("Модель: ")) << labels[4].toStdString();
    EXPECT_TRUE(labels[5].startsWith("Режим: ")) << labels[5].toStdString();
    EXPECT_TRUE(labels[6].startsWith("Язык: ")) << labels[6].toStdString();
    EXPECT_EQ(labels[8], "Недавнее");
    EXPECT_EQ(labels[9].section('\t', 0, 0), "Вставить последнее ещё раз");
    EXPECT_FALSE(menu.children[9].enabled()) << "nothing dictated yet";
    EXPECT_EQ(labels.back(), "Выйти из Orvane");
    const MenuNode* recent = menu.find("Недавнее");
    ASSERT_NE(recent, nullptr);
    ASSERT_FALSE(recent->children.empty());
    EXPECT_EQ(recent->children.front().label(), "Здесь появятся последние диктовки");

    // A click on the icon shows the menu on the screen: an area of a menu's
    // measure (a dozen rows of text, some hundred pixels wide) changes.
    const fs::path picture = theDesktop->folder() / "screen.png";
    const auto shot = [&] {
        if (theDesktop->run({"import", "-window", "root", picture.string()}) != 0)
            return QImage();
        return QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = shot();
    ASSERT_FALSE(before.isNull());
    probe.activate(640, 12);
    QImage screen;
    int changedRows = 0;
    auto menuDrawn = [&] {
        screen = shot();
        if (screen.size() != before.size())
            return false;
        // Rows where at least 100 pixels changed: a menu of any length is taller than 100 rows.
        changedRows = 0;
        for (int y = 0; y < screen.height(); ++y) {
            int changed = 0;
            for (int x = 0; x < screen.width(); ++x)
                changed += screen.pixel(x, y) != before.pixel(x, y);
            changedRows += changed >= 100;
        }
        return changedRows >= 100;
    };
    ASSERT_TRUE(test::waitUntil(menuDrawn, 60s)) << "no menu on the screen; rows changed: " << changedRows;
    saveArtefact(screen, "app-menu-open.png");
    theDesktop->run({"xdotool", "key", "Escape"});

    quitFromTheMenu();
    EXPECT_TRUE(DefaultsStore(XdgPaths::defaultsFile()).contains(SettingsStore::key))
        << "the first-run settings are stored as it quits";
}

TEST_F(AppOnTray, ALinkOpenedWithXdgOpenReachesTheRunningInstance)
{
    AppSettings settings;
    settings.general.allowURLControl = true;
    DefaultsStore(XdgPaths::defaultsFile()).set(SettingsStore::key, settings.toJson());
    start();

    // The scheme handler was installed by the running instance; xdg-open
    // starts a second one, which hands the link over and ends.
    EXPECT_EQ(theDesktop->run({"xdg-open", "orvane://record"}), 0);
    // "record" alone toggles the recording.
    EXPECT_TRUE(test::waitUntil([] { return logHas("Ссылка orvane:// от ?: toggle"); }, 60s))
        << fileText(XdgPaths::logFolder() / "orvane.log");
    EXPECT_TRUE(exitStatus(0ms) == std::nullopt) << "the first instance still runs";

    quitFromTheMenu();
}

// What a session may never use is not loaded at start: the decoders of
// audio files (FFmpeg and the codec libraries it brings) and the on-device
// speech runtimes (sherpa-onnx with the ONNX runtime, pocketsphinx) each
// hold megabytes of resident memory from the moment they are mapped.
TEST_F(AppOnTray, AtRestNeitherTheFileDecodersNorTheSpeechRuntimesAreLoaded)
{
    // A user who finished the guide long ago and dictates with a cloud service.
    AppSettings settings;
    settings.general.onboardingCompleted = true;
    settings.general.errorReportsAsked = true;
    settings.recognition.activeEngineID = std::string(EngineID::openAI);
    DefaultsStore(XdgPaths::defaultsFile()).set(SettingsStore::key, settings.toJson());
    start();
    // The menu answers once the start-up has built it.
    const MenuNode menu = probe.openMenu();
    ASSERT_NE(menu.find("Выйти из Orvane"), nullptr);
    theDesktop->run({"xdotool", "key", "Escape"});

    const std::string maps = fileText("/proc/" + std::to_string(app_) + "/maps");
    ASSERT_FALSE(maps.empty());
    for (const char* library :
        {"libavformat.so", "libavcodec.so", "libswresample.so", "libsherpa-onnx-c-api.so", "libonnxruntime.so",
            "libpocketsphinx.so", "libsphinxbase.so"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped";

    quitFromTheMenu();
}

} // namespace
} // namespace orvane::menu
