// The models page on the private desktop, driven over AT-SPI and XTest: a
// Groq key typed into a cloud row's field and saved (it lands in the test
// keyring, never in a file or the log); the scripted tiny Whisper model
// downloaded from a hub on the loopback, the setup bar on screen before the
// first byte and again halfway, while the hub holds the file back; the engine
// made the default from the picker, by its name; and a dictation with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/engine/EngineID.h"
#include "core/services/EngineCatalog.h"
#include "engines/services/KeychainStore.h"
#include "engines/tests/models/ModelTestHub.h"
#include "engines/tests/whisper/TinyWhisperModel.h"
#include "platform/secret/LibsecretStore.h"
#include "tests/e2e/AccessibleUI.h"
#include "tests/e2e/DictationFixture.h"

namespace orvane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr unsigned xReturn = 36, xAlt = 64, xF4 = 70;
const std::string typedKey = "gsk-e2e-models-key-2048";
const std::string progressName = "Подготовка модели: ";

// Characters of a UTF-8 text (a password field reads as one mask character
// per character typed).
std::size_t characters(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// Whether any file under the folder holds the text.
bool anyFileHolds(const fs::path& folder, const std::string& text)
{
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || it->path().string().find("keyrings") != std::string::npos)
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        if (contents.str().find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Waits (on the hub's thread) until the test lets the hub go on.
void holdUntil(const std::atomic<bool>& go)
{
    for (int i = 0; i < 1200 && !go; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

class ModelsPageTest : public DictationFixture {
protected:
    ModelsPageTest()
    {
        const fs::path model = folder->path() / "tiny-whisper.bin";
        test::writeScriptedTinyWhisperModel(model);
        std::ifstream in(model, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        hub.add("ggml-small-q8_0.bin", bytes.str());
        // The hub holds the file back before its first byte and again halfway,
        // until the test has seen the setup bar at each point.
        hub.beforeFile([this] { holdUntil(start); });
        hub.midFile([this] { holdUntil(finish); });
    }
    ~ModelsPageTest() override { start = finish = true; }

    // Every showing element of the application, for a failure message.
    std::string tree() const
    {
        const auto application = AccessibleUI::application(app->pid());
        return application ? application->describe() : "(the application is not on the accessibility bus)";
    }
    std::optional<AccessibleElement> control(const std::string& name, const std::string& role = {}, double seconds = 20)
    {
        return AccessibleUI::waitFor(app->pid(), name, role, seconds);
    }
    // Presses the control with exactly this name as a screen reader does.
    void press(const std::string& name, const std::string& role = {})
    {
        const auto found = control(name, role);
        ASSERT_TRUE(found) << "no \"" << name << "\" on screen\n" << tree();
        ASSERT_TRUE(found->press()) << "\"" << name << "\" took no Press";
    }
    // The setup bar's percentage once it shows one for which `wanted` holds.
    std::optional<int> setupBarAt(const std::function<bool(int)>& wanted, double seconds)
    {
        std::optional<int> shown;
        test::waitUntil(seconds, [&] {
            const auto bar = AccessibleUI::waitForPrefix(app->pid(), progressName, "progress bar", 0);
            if (!bar)
                return false;
            shown = std::atoi(bar->name().substr(progressName.size()).c_str());
            return wanted(*shown);
        });
        return shown && wanted(*shown) ? shown : std::nullopt;
    }
    // Turns the mouse wheel over `over` until an element with this role
    // shows (an opened row may lie below the window's fold, as a user sees it).
    // The rectangle of the application's window on screen.
    std::optional<QRect> shownWindow()
    {
        const auto application = AccessibleUI::application(app->pid());
        if (!application)
            return std::nullopt;
        for (const AccessibleElement& window : application->children())
            if (window.isShowing() && window.extents().isValid())
                return window.extents();
        return std::nullopt;
    }
    std::optional<AccessibleElement> scrollTo(const std::string& role, const AccessibleElement& over)
    {
        for (int turn = 0; turn < 40; ++turn) {
            if (auto found = AccessibleUI::waitForPrefix(app->pid(), "", role, 1))
                return found;
            // The wheel turns over the row, or over the window's edge nearest
            // to it while the row is still out of sight below.
            QPoint centre = over.extents().center();
            if (const auto window = shownWindow())
                centre.setY(std::clamp(centre.y(), window->top() + 20, window->bottom() - 20));
            E2EDesktop::launch(
                {"xdotool", "mousemove", std::to_string(centre.x()), std::to_string(centre.y()), "click", "5"})
                ->wait(20);
        }
        return std::nullopt;
    }
    void pressKey(unsigned keycode)
    {
        desktop().key(keycode, true);
        desktop().key(keycode, false);
    }

    test::ModelTestHub hub{"ggerganov/whisper.cpp"};
    std::atomic<bool> start{false};
    std::atomic<bool> finish{false};
};

TEST_F(ModelsPageTest, StoreAKeyDownloadWhisperMakeItTheDefaultAndDictate)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.recognition.useVAD = false;
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings, {{"LANGUAGE", "ru"}, {"ORVANE_MODEL_HUB", hub.endpoint()}});
    const pid_t pid = app->pid();

    // A second start opens the settings window.
    ASSERT_EQ(app->runAgain({}), 0);
    ASSERT_NO_FATAL_FAILURE(press("Модели", "page tab"));
    ASSERT_TRUE(control("Добавить ключ: Groq", "push button")) << tree();
    screenshot("models-page");

    // The key, typed like a user into the Groq row's field once it has the
    // focus, read back (as its mask) before Return saves it.
    ASSERT_NO_FATAL_FAILURE(press("Добавить ключ: Groq", "push button"));
    const auto row = control("Groq", "push button");
    ASSERT_TRUE(row) << tree();
    // The masked field, found by its role, keeps its name for a screen reader.
    const auto field = scrollTo("password text", *row);
    ASSERT_TRUE(field) << "the row did not open\n" << tree();
    EXPECT_EQ(field->name(), "API-ключ");
    ASSERT_TRUE(test::waitUntil(60, [&] { return field->isFocused() || (field->focus() && field->isFocused()); }))
        << "the key field did not take the focus";
    desktop().type(typedKey);
    ASSERT_TRUE(test::waitUntil(60, [&] { return characters(field->text()) == typedKey.size(); }))
        << "the field holds " << characters(field->text()) << " characters";
    pressKey(xReturn);
    ASSERT_TRUE(test::waitUntil(60, [&] { return !control("Добавить ключ: Groq", "push button", 0); }))
        << "the row did not take the key\n"
        << tree();
    screenshot("models-key-saved");
    {
        LibsecretStore keyring(5.0);
        KeychainStore keys(keyring);
        EXPECT_EQ(keys.get("groq"), typedKey) << "the key is in the keyring";
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        if (const char* place = std::getenv(variable)) {
            EXPECT_FALSE(anyFileHolds(place, typedKey)) << "the key is in a file under " << place;
        }
    }
    EXPECT_EQ(OrvaneApp::logText().find(typedKey), std::string::npos) << "the key is in the log";

    // The download: the setup bar before the first byte, then halfway.
    const std::string small = EngineCatalog::info(EngineID::whisperSmall)->name;
    ASSERT_NO_FATAL_FAILURE(press("Скачать: " + small, "push button"));
    const auto before = setupBarAt([](int percent) { return percent >= 0; }, 60);
    ASSERT_TRUE(before) << "no setup bar\n" << tree();
    screenshot("models-download-started");
    start = true;
    const auto halfway = setupBarAt([&](int percent) { return percent > *before; }, 60);
    ASSERT_TRUE(halfway) << "the setup bar stayed at " << *before << "%\n" << tree();
    EXPECT_LT(*halfway, 100);
    screenshot("models-download-halfway");
    finish = true;
    EXPECT_TRUE(app->logShows("Модель local.whisper.small скачана", 60));
    ASSERT_TRUE(control("Удалить модель с диска: " + small, "push button", 120)) << "the engine never became ready\n"
                                                                                 << tree();
    screenshot("models-ready");

    // Made the default engine: the picker at the top of the tab (its label is
    // the engine in use), then the downloaded engine's item, by its name.
    ASSERT_NO_FATAL_FAILURE(press("По умолчанию: " + EngineCatalog::info(EngineID::openAI)->name, "push button"));
    std::optional<AccessibleElement> item;
    test::waitUntil(60, [&] {
        item = AccessibleUI::waitFor(pid, small, "check menu item", 0);
        if (!item)
            item = AccessibleUI::waitFor(pid, small, "menu item", 0);
        return item.has_value();
    });
    ASSERT_TRUE(item) << "no item \"" << small << "\" in the picker\n" << tree();
    ASSERT_TRUE(item->press());
    EXPECT_TRUE(control("По умолчанию: " + small, "push button")) << "the picker does not show the chosen engine\n"
                                                                  << tree();
    EXPECT_TRUE(test::waitUntil(
        60, [] { return OrvaneApp::storedSettings().recognition.activeEngineID == EngineID::whisperSmall; }))
        << "the stored default engine is " << OrvaneApp::storedSettings().recognition.activeEngineID;
    EXPECT_TRUE(app->logShows("Модель local.whisper.small готова к работе", 60));
    screenshot("models-default-chosen");

    // Closed, then a dictation with the downloaded engine.
    desktop().key(xAlt, true);
    pressKey(xF4);
    desktop().key(xAlt, false);
    ASSERT_TRUE(test::waitUntil(60, [&] { return !control("Модели", "page tab", 0); })) << "the window stayed open";
    ASSERT_TRUE(desktop().focusTarget("line"));
    desktop().key(xF6, true);
    ASSERT_TRUE(recorderListens());
    speakAndRest();
    desktop().key(xF6, false);
    const auto record = recordWhere([](const HistoryRecord& r) { return r.engineID == EngineID::whisperSmall; }, 60);
    ASSERT_TRUE(record) << "no record names the downloaded engine\n" << OrvaneApp::logText();
    EXPECT_TRUE(isScriptedWord(record->rawText)) << record->rawText;
    EXPECT_TRUE(service.uploads().empty()) << "nothing goes to the cloud";
    EXPECT_TRUE(app->outsideAttempts().empty()) << "the application tried to go off this machine";
}

} // namespace
} // namespace orvane::e2e
