// The general and audio settings pages through the application binary on the
// private desktop, driven like a user's hands (XTest) and a screen reader
// (AT-SPI): reordering two microphones by dragging decides which one the next
// dictation records from; choosing the paste method makes the next dictation
// arrive by Ctrl+V with the user's clipboard put back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/settings/MicPriority.h"
#include "platform/tests/audio/ChildProcess.h"
#include "tests/e2e/AccessibleUI.h"
#include "tests/e2e/DictationFixture.h"
#include "tests/e2e/PointerDrag.h"

namespace orvane::e2e {
namespace {

const std::string pasteKey = "key 86 67108864";

// A second virtual microphone in the test's sound server, fed from its own
// sink; unloaded when the test ends.
class SecondMicrophone {
public:
    SecondMicrophone()
    {
        sink_ = load({"module-null-sink", "sink_name=mic2_in", "rate=16000", "channels=1", "format=s16le"});
        source_ = load({"module-remap-source", "source_name=mic2", "master=mic2_in.monitor",
            "source_properties=device.description=Второй"});
    }
    ~SecondMicrophone()
    {
        for (const auto& id : {source_, sink_})
            if (!id.empty())
                test::runProgram({"pactl", "unload-module", id});
    }
    bool loaded() const { return !sink_.empty() && !source_.empty(); }
    static bool speak(const std::filesystem::path& wav)
    {
        int status = -1;
        test::runProgram({"paplay", "-d", "mic2_in", wav.string()}, &status);
        return status == 0;
    }

private:
    static std::string load(std::vector<std::string> module)
    {
        module.insert(module.begin(), {"pactl", "load-module"});
        int status = -1;
        std::string id = test::runProgram(module, &status);
        id.erase(std::remove(id.begin(), id.end(), '\n'), id.end());
        return status == 0 ? id : std::string();
    }

    std::string sink_;
    std::string source_;
};

class SettingsPagesTest : public DictationFixture {
protected:
    static AppSettings stored() { return OrvaneApp::storedSettings(); }

    // Opens the settings window through the application's link.
    void openSettings()
    {
        ASSERT_EQ(app->runAgain({"orvane://settings"}), 0);
        ASSERT_TRUE(AccessibleUI::waitFor(app->pid(), "Общие", {}, 60)) << "no settings window";
    }

    // Where an element of the settings window stands on the screen. The
    // window's accessible extents are measured from its frame's corner: they
    // are moved onto the client area the window manager gave it.
    QPoint onScreen(const AccessibleElement& element, QPoint point)
    {
        const auto app = AccessibleUI::application(this->app->pid());
        const auto frame = app ? app->find("Offscreen", "frame") : std::nullopt;
        std::optional<std::pair<int, int>> origin;
        for (const char* title : {"Общие", "Звук"})
            if (!origin)
                origin = windowOrigin(desktop().display(), this->app->pid(), title);
        if (!frame || !origin)
            return point;
        const QRect frameRect = frame->extents();
        (void)element;
        return point + QPoint(origin->first - frameRect.x(), origin->second - frameRect.y());
    }

    QPoint centre(const AccessibleElement& element) { return onScreen(element, element.extents().center()); }

    void clickOn(const AccessibleElement& element)
    {
        const QPoint p = centre(element);
        desktop().click(p.x(), p.y());
    }
};

TEST_F(SettingsPagesTest, DraggingTheSecondMicrophoneFirstRecordsTheNextDictationFromIt)
{
    SecondMicrophone second;
    ASSERT_TRUE(second.loaded()) << "pactl could not add a second microphone";
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    settings.audio.micPriority = {{"mic", "Первый", false, 0}, {"mic2", "Второй", false, 0},
        MicPriority::systemDefault()};
    launch(settings);
    openSettings();

    const auto section = AccessibleUI::waitFor(app->pid(), "Звук");
    ASSERT_TRUE(section) << "no audio section in the sidebar";
    clickOn(*section);
    // The rows are named by position, name and status ("2. Второй").
    const auto first = AccessibleUI::waitForPrefix(app->pid(), "1. ", "list item");
    const auto row = AccessibleUI::waitForPrefix(app->pid(), "2. Второй", "list item");
    ASSERT_TRUE(first && row) << "the list does not show both microphones; the window shows:\n"
                              << AccessibleUI::application(app->pid())->describe();
    screenshot("audio-page");
    const QPoint from = centre(*row);
    const int up = from.y() - centre(*first).y() + 6;
    ASSERT_TRUE(pointerDrag(desktop().display(), from.x(), from.y(), -up, [this] { screenshot("dragging"); }));

    ASSERT_TRUE(test::waitUntil(60, [] {
        const auto list = stored().audio.micPriority;
        return !list.empty() && list.front().id == "mic2";
    })) << "the new order was not stored";
    const auto list = stored().audio.micPriority;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].id, "mic");
    EXPECT_TRUE(AccessibleUI::waitForPrefix(app->pid(), "1. Второй · будет использован", {}, 60));
    screenshot("reordered");

    // The phrase goes into the second microphone only: the first hears silence.
    ASSERT_TRUE(desktop().focusTarget("line"));
    desktop().key(xF6, true);
    ASSERT_TRUE(recorderListens());
    ASSERT_TRUE(SecondMicrophone::speak(phrase->wav));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    desktop().key(xF6, false);
    expectOneGoodUpload();
    EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");
}

TEST_F(SettingsPagesTest, ChoosingPasteOnTheGeneralPageMakesTheNextDictationPaste)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.insertion.method = InsertionMethod::accessibility;
    settings.insertion.restoreClipboard = true;
    launch(settings);
    openSettings();

    const auto menu = AccessibleUI::waitFor(app->pid(), "Способ вставки: Напрямую (специальные возможности)");
    ASSERT_TRUE(menu) << "no insertion method menu";
    clickOn(*menu);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("method-menu");
    const auto paste = AccessibleUI::waitFor(app->pid(), "Через буфер обмена (Ctrl+V)");
    const QRect r = menu->extents();
    ASSERT_TRUE(paste) << "the menu at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                       << " does not offer the paste method; the window shows:\n"
                       << AccessibleUI::application(app->pid())->describe();
    if (!paste->doAction("Press"))
        clickOn(*paste);
    ASSERT_TRUE(test::waitUntil(60, [] { return stored().insertion.method == InsertionMethod::paste; }))
        << "the paste method was not stored";
    EXPECT_TRUE(AccessibleUI::waitFor(app->pid(), "Способ вставки: Через буфер обмена (Ctrl+V)", {}, 60));

    desktop().setClipboard("копия пользователя");
    ASSERT_TRUE(desktop().focusTarget("line"));
    holdAndSpeak();

    expectOneGoodUpload();
    EXPECT_TRUE(fieldShows(sentence)) << desktop().focusedText().value_or("(unreadable)");
    const auto keys = keysSeen();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), pasteKey), 1) << "pasted once with Ctrl+V";
    EXPECT_TRUE(test::waitUntil(60, [&] { return desktop().clipboard() == "копия пользователя"; }))
        << desktop().clipboard().value_or("(empty)");
}

} // namespace
} // namespace orvane::e2e
