// The models page on the private desktop, driven over AT-SPI and XTest: a
// Groq key typed into a cloud row's field and saved (it lands in the test
// keyring, never in a file or the log); the scripted tiny Whisper model
// downloaded from a hub on the loopback with the setup bar on screen while
// the hub holds the file back; the engine made the default; and a dictation
// with it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "core/engine/EngineID.h"
#include "core/services/EngineCatalog.h"
#include "engines/services/KeychainStore.h"
#include "engines/tests/models/ModelTestHub.h"
#include "engines/tests/whisper/TinyWhisperModel.h"
#include "platform/secret/LibsecretStore.h"
#include "tests/e2e/AccessibleTree.h"
#include "tests/e2e/DictationFixture.h"

namespace orvane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr unsigned xSpace = 65, xMinus = 20, xTab = 23, xReturn = 36;
const std::string typedKey = "gsk-e2e-models-key-2048";

// X key codes (evdev + 8) of what the key is made of.
unsigned keycodeOf(char c)
{
    static const std::map<char, unsigned> codes{{'q', 24}, {'w', 25}, {'e', 26}, {'r', 27}, {'t', 28}, {'y', 29},
        {'u', 30}, {'i', 31}, {'o', 32}, {'p', 33}, {'a', 38}, {'s', 39}, {'d', 40}, {'f', 41}, {'g', 42},
        {'h', 43}, {'j', 44}, {'k', 45}, {'l', 46}, {'z', 52}, {'x', 53}, {'c', 54}, {'v', 55}, {'b', 56},
        {'n', 57}, {'m', 58}, {'1', 10}, {'2', 11}, {'3', 12}, {'4', 13}, {'5', 14}, {'6', 15}, {'7', 16},
        {'8', 17}, {'9', 18}, {'0', 19}, {'-', xMinus}};
    return codes.at(c);
}

std::string described(pid_t pid)
{
    std::string text;
    for (const auto& node : AccessibleTree::elements(pid))
        text += node.role + ": " + node.name + "\n";
    return text;
}

bool shows(const std::vector<AccessibleNode>& nodes, const std::string& role, const std::string& prefix)
{
    for (const auto& node : nodes)
        if (node.role == role && node.name.rfind(prefix, 0) == 0)
            return true;
    return false;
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
        // The hub holds the file back until the test has seen the download.
        hub.beforeFile([this] {
            for (int i = 0; i < 600 && !letGo; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        });
    }
    ~ModelsPageTest() override { letGo = true; }

    // The keyboard focus and the space bar, as a screen reader user presses
    // (the press action of Qt Quick buttons does not reach them here).
    bool activate(const std::string& role, const std::string& name)
    {
        if (!AccessibleTree::focus(app->pid(), role, name))
            return false;
        desktop().key(xSpace, true);
        desktop().key(xSpace, false);
        return true;
    }
    bool waitToSee(const std::string& role, const std::string& prefix, double seconds)
    {
        return AccessibleTree::waitFor(
            app->pid(), [&](const auto& nodes) { return shows(nodes, role, prefix); }, seconds);
    }
    void type(const std::string& text)
    {
        for (char c : text) {
            desktop().key(keycodeOf(c), true);
            desktop().key(keycodeOf(c), false);
        }
    }

    test::ModelTestHub hub{"ggerganov/whisper.cpp"};
    std::atomic<bool> letGo{false};
};

TEST_F(ModelsPageTest, StoreAKeyDownloadWhisperMakeItTheDefaultAndDictate)
{
    AppSettings settings = OrvaneApp::cloudSettings();
    settings.recognition.useVAD = false;
    settings.insertion.method = InsertionMethod::accessibility;
    launch(settings, {{"LANGUAGE", "ru"}, {"ORVANE_MODEL_HUB", hub.endpoint()}});
    const pid_t pid = app->pid();

    ASSERT_EQ(app->runAgain({}), 0);
    ASSERT_TRUE(waitToSee("page tab", "Модели", 20)) << "no settings window\n" << described(pid);
    ASSERT_TRUE(activate("page tab", "Модели"));
    ASSERT_TRUE(waitToSee("push button", "Добавить ключ: Groq", 10)) << described(pid);
    screenshot("models-page");

    // The key, typed like a user into the Groq row's field: the button opens
    // the row, Tab moves on to the field (which may lie below the window's
    // fold), Return saves.
    ASSERT_TRUE(activate("push button", "Добавить ключ: Groq"));
    desktop().key(xTab, true);
    desktop().key(xTab, false);
    type(typedKey);
    desktop().key(xReturn, true);
    desktop().key(xReturn, false);
    ASSERT_TRUE(AccessibleTree::waitFor(pid, [](const auto& nodes) { return !shows(nodes, "push button", "Добавить ключ: Groq"); }, 10))
        << "the row did not take the key\n" << described(pid);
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

    // The download, held by the hub while the bar is on screen.
    const std::string small = EngineCatalog::info(EngineID::whisperSmall)->name;
    ASSERT_TRUE(activate("push button", "Скачать: " + small)) << described(pid);
    ASSERT_TRUE(waitToSee("progress bar", "Подготовка модели", 20)) << "no setup bar\n" << described(pid);
    screenshot("models-downloading");
    letGo = true;
    EXPECT_TRUE(app->logShows("Модель local.whisper.small скачана", 60));
    ASSERT_TRUE(waitToSee("push button", "Удалить модель с диска: " + small, 120))
        << "the engine never became ready\n" << described(pid);
    screenshot("models-ready");

    // Made the default engine from the picker at the top of the tab.
    ASSERT_TRUE(activate("push button", "OpenAI")) << described(pid);
    ASSERT_TRUE(AccessibleTree::waitFor(pid, [&](const auto& nodes) {
        return shows(nodes, "menu item", small) || shows(nodes, "check menu item", small);
    }, 10)) << described(pid);
    ASSERT_TRUE(activate("check menu item", small) || activate("menu item", small));
    EXPECT_TRUE(app->logShows("Модель local.whisper.small готова к работе", 60));
    screenshot("models-default-chosen");

    // Closed, then a dictation with the downloaded engine.
    desktop().key(64, true);
    desktop().key(70, true);
    desktop().key(70, false);
    desktop().key(64, false);
    ASSERT_TRUE(AccessibleTree::waitFor(pid, [](const auto& nodes) { return !shows(nodes, "page tab", "Модели"); }, 10));
    ASSERT_TRUE(desktop().focusTarget("line"));
    desktop().key(xF6, true);
    ASSERT_TRUE(recorderListens());
    speakAndRest();
    desktop().key(xF6, false);
    const auto record = recordWhere([](const HistoryRecord& r) { return r.engineID == EngineID::whisperSmall; }, 60);
    ASSERT_TRUE(record) << "no record names the downloaded engine\n" << OrvaneApp::logText();
    EXPECT_TRUE(isScriptedWord(record->rawText)) << record->rawText;
    EXPECT_TRUE(service.uploads().empty()) << "nothing goes to the cloud";
}

} // namespace
} // namespace orvane::e2e
