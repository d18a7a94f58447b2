// The developer tools through the application's own program against cloud
// services played by a loopback server: the OpenAI transcription engine
// (plainly and as a dictation) and a mode's rewrite with OpenAI as its
// provider. The API key lies in a private gnome-keyring on a private session
// bus; it reaches the server, and never the tool's output, its standard error
// or its log, and the keyring is left as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

#include "app/tests/tools/ToolProcess.h"
#include "core/engine/EngineID.h"
#include "core/tests/support/LoopbackServer.h"
#include "engines/services/KeychainStore.h"
#include "kit/tests/support/HeadlessDesktop.h"
#include "platform/secret/LibsecretStore.h"

using namespace orvane;
using namespace orvane::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

constexpr const char* apiKey = "sk-tools-e2e-4f1c9a";
constexpr const char* heard = "Hello from the loopback.";
constexpr const char* rewritten = "Привет! Как дела?";

// The files of a folder and their bytes.
std::map<std::string, std::string> filesOf(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = readAll(entry.path());
    return files;
}

// OpenAI's transcription and chat completion endpoints.
class FakeOpenAI {
public:
    FakeOpenAI()
    {
        server_.handle([this](const ReceivedRequest& request) {
            if (request.path == "/v1/audio/transcriptions")
                return CannedReply{200, json::Value{{"text", nextHeard()}}.dump(), "application/json", {}};
            if (request.path == "/v1/chat/completions") {
                const json::Value answer{{"choices",
                    json::Value::array(
                        {{{"message", {{"role", "assistant"}, {"content", rewritten}}}, {"finish_reason", "stop"}}})}};
                return CannedReply{200, answer.dump(), "application/json", {}};
            }
            return CannedReply{404, R"({"error":"not here"})", "application/json", {}};
        });
    }
    std::string baseURL() const { return server_.url("/v1"); }
    std::vector<ReceivedRequest> requests() const { return server_.requests(); }
    // The next uploads hear these texts in turn, later ones the usual one.
    void hearInTurn(std::vector<std::string> texts)
    {
        std::lock_guard lock(mutex_);
        inTurn_.assign(texts.rbegin(), texts.rend());
    }

private:
    std::string nextHeard()
    {
        std::lock_guard lock(mutex_);
        if (inTurn_.empty())
            return heard;
        std::string text = inTurn_.back();
        inTurn_.pop_back();
        return text;
    }

    std::mutex mutex_;
    std::vector<std::string> inTurn_;
    LoopbackServer server_;
};

class CloudServicesRun : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        desktop_ = new HeadlessDesktop(HeadlessDesktop::Options{.windowManager = false, .accessibilityBus = true});
        // A non-empty password: an empty one makes the keyring ask on the display.
        int password[2];
        ASSERT_EQ(::pipe2(password, O_CLOEXEC), 0); // the daemon reads until the pipe ends
        keyring_ = desktop_->spawn(
            {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, -1, password[0]);
        ::close(password[0]);
        const std::string text = "tools-e2e-password";
        ASSERT_EQ(::write(password[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(password[1]);
        // Asked without activating anything: a keyring the bus started would prompt.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (desktop_->run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                   "/org/freedesktop/DBus", "org.freedesktop.DBus.GetNameOwner", "string:org.freedesktop.secrets"})
            != 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "gnome-keyring did not take its name";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", desktop_->sessionBus().c_str(), 1);
        LibsecretStore secrets;
        KeychainStore keys(secrets);
        ASSERT_TRUE(keys.set(apiKey, "openai"));
    }
    static void TearDownTestSuite()
    {
        HeadlessDesktop::stop(keyring_);
        delete desktop_;
        desktop_ = nullptr;
    }

    CloudServicesRun()
        : process(ORVANE_PROGRAM)
    {
        // Leak-checked through the stand-in program's tests; here seconds a run.
        process.setEnvironment("ASAN_OPTIONS", "detect_leaks=0");
        process.setEnvironment("DBUS_SESSION_BUS_ADDRESS", desktop_->sessionBus());
        process.setEnvironment("ORVANE_OPENAI_BASE_URL", service.baseURL());
        wav = spokenWav(process.folder(), "hello.wav", "hello world", "en-us");
        keyringBefore = filesOf(keyringFolder());
    }

    static fs::path keyringFolder() { return desktop_->folder() / "data" / "keyrings"; }

    // The key went to the server with every request, and nowhere else.
    void expectTheKeyOnlyOnTheWire(const std::vector<ToolRunResult>& runs, std::size_t requests)
    {
        for (const auto& run : runs) {
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_THAT(run.out, Not(HasSubstr(apiKey)));
        }
        EXPECT_THAT(readAll(process.logFile()), Not(HasSubstr(apiKey)));
        const auto received = service.requests();
        ASSERT_EQ(received.size(), requests);
        for (const auto& request : received)
            EXPECT_EQ(request.header("Authorization"), "Bearer " + std::string(apiKey)) << request.path;
        EXPECT_EQ(filesOf(keyringFolder()), keyringBefore);
        EXPECT_FALSE(keyringBefore.empty());
        LibsecretStore secrets;
        EXPECT_EQ(KeychainStore(secrets).get("openai"), apiKey);
    }

    static HeadlessDesktop* desktop_;
    static pid_t keyring_;
    FakeOpenAI service;
    ToolProcess process;
    fs::path wav;
    std::map<std::string, std::string> keyringBefore;
};

HeadlessDesktop* CloudServicesRun::desktop_ = nullptr;
pid_t CloudServicesRun::keyring_ = -1;

TEST_F(CloudServicesRun, TheOpenAIEngineTranscribesPlainlyAndAsADictation)
{
    AppSettings settings;
    settings.recognition.activeEngineID = std::string(EngineID::openAI);
    process.writeSettings(settings);

    const ToolRunResult plain = process.run({"--transcribe", wav.string()});
    const auto lines = plain.lines();
    ASSERT_EQ(lines.size(), 3u) << plain.out << plain.err;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(engine: cloud\.openai  audio: 1\.\d s  time: \d+\.\d s)")))
        << lines[0];
    EXPECT_EQ(lines[1], std::string("raw:     ") + heard);
    EXPECT_EQ(lines[2], std::string("cleaned: ") + heard);

    const ToolRunResult dictation = process.run({"--transcribe", wav.string(), "--as-dictation"});
    EXPECT_THAT(dictation.lines(),
        ElementsAre("engine: " + std::string(EngineID::openAI), "text (cloud.openai): " + std::string(heard)));

    expectTheKeyOnlyOnTheWire({plain, dictation}, 2);
    for (const auto& request : service.requests()) {
        EXPECT_EQ(request.path, "/v1/audio/transcriptions");
        EXPECT_THAT(request.partNames(), testing::Contains("file"));
    }
}

// A long recording replayed through decoding while recording: its chunks go
// up one by one, each after the first with the text before it as the prompt,
// and are joined with the system's Russian dictionary at their seams.
TEST_F(CloudServicesRun, TheOpenAIEngineDecodesALongRecordingInChunksJoinedWithTheDictionary)
{
    AppSettings settings;
    settings.recognition.activeEngineID = std::string(EngineID::openAI);
    settings.recognition.language = LanguageSet::russian();
    // A model that takes a prompt (the default one takes keywords instead).
    settings.recognition.engineModels[std::string(EngineID::openAI)] = "gpt-4o-mini-transcribe";
    process.writeSettings(settings);
    const auto story = spokenWav(process.folder(), "story.wav",
        "Вчера вечером я долго гулял в большом городском парке, где было очень тихо и спокойно. "
        "Потом я увидел большую собаку, которая весело бежала за красным мячом по зелёной траве. "
        "Хозяин собаки стоял у старого дерева и громко звал её домой, но она совсем не слушалась. "
        "Когда стемнело, мы вместе пошли к выходу из парка и долго говорили о завтрашней погоде. "
        "А утром солнце снова светило над тихим парком, и собака опять играла со своим мячом.",
        "ru");
    const std::vector<std::string> chunks
        = {"Вчера вечером я гулял в парке, и вдруг увидел большую", "Собаку, которая бежала за мячом."};
    service.hearInTurn(chunks);

    const ToolRunResult run = process.run({"--transcribe", story.string(), "--live"});

    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto lines = run.lines();
    ASSERT_GE(lines.size(), 3u) << run.out << run.err;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(live:    \d из \d кусков готовы до остановки)"))) << lines[0];
    EXPECT_THAT(lines[2],
        testing::StartsWith("raw:     Вчера вечером я гулял в парке, и вдруг увидел большую собаку, которая бежала"))
        << run.out;
    const auto requests = service.requests();
    ASSERT_GE(requests.size(), 2u) << "one upload per chunk";
    EXPECT_THAT(requests[1].partValues("prompt"), ElementsAre(testing::EndsWith(chunks[0])));
}

TEST_F(CloudServicesRun, AModesRewriteGoesToItsCloudProvider)
{
    AppSettings settings;
    for (Mode& mode : settings.modes.list) {
        if (mode.name == "Письмо") {
            mode.llmProviderID = "openai";
            mode.llmModel = "gpt-6.1-sol";
        }
    }
    process.writeSettings(settings);

    const ToolRunResult run = process.run({"--rewrite", "привет как дела", "--mode", "Письмо", "--runs", "2"});

    const std::string answer = "answer:  " + std::string(rewritten) + "   [accept(\"" + rewritten + "\")]";
    EXPECT_THAT(
        run.lines(), ElementsAre("model:   gpt-6.1-sol  effort: low", "input:   привет как дела", answer, answer));
    expectTheKeyOnlyOnTheWire({run}, 2);
    for (const auto& request : service.requests()) {
        EXPECT_EQ(request.path, "/v1/chat/completions");
        const json::Value body = json::parse(request.body);
        EXPECT_EQ(body.value("model", ""), "gpt-6.1-sol");
    }
}

} // namespace
