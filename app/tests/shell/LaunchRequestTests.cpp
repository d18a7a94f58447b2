// What a start of the program may ask: links of the application's scheme,
// local audio files, or nothing; and the message a second start sends.

#include <gtest/gtest.h>

#include <fstream>

#include "app/shell/LaunchRequest.h"
#include "core/tests/support/TempFolder.h"

namespace orvane {
namespace {

using Result = std::variant<LaunchRequest, LaunchRefusal>;

// Each fixture writes into its own temporary folder: an audio file with an upper-case extension, a
// file that is not audio, and a file with a Cyrillic name and a space. Each file holds only the
// first bytes of its format. parse passes that folder to fromArguments along with the arguments.
class LaunchRequestTest : public ::testing::Test {
protected:
    LaunchRequestTest()
    {
        std::ofstream(folder.path() / "take.WAV") << "RIFF";
        std::ofstream(folder.path() / "notes.txt") << "text";
        std::ofstream(folder.path() / "мой файл.flac") << "fLaC";
    }
    Result parse(std::vector<std::string> arguments) const
    {
        return LaunchRequests::fromArguments(arguments, folder.path());
    }
    test::TempFolder folder;
};

TEST_F(LaunchRequestTest, ArgumentsBecomeOneRequestOrAReason)
{
    const std::string wav = (folder.path() / "take.WAV").string();
    const std::string flac = (folder.path() / "мой файл.flac").string();
    struct Case {
        std::vector<std::string> arguments;
        std::optional<LaunchRequest> expected; // none: refused
    };
    // The cases show the rules. No argument means reopen. The scheme is matched without regard to
    // case, and only the first argument is used. Relative names resolve against the folder. File
    // URLs are percent-decoded and may name "localhost" but no other host. Other schemes are
    // refused. So are files that are not audio, missing files, folders, control characters, empty
    // arguments, and a 9000-character link.
    const std::vector<Case> cases{
        {{}, LaunchRequest::reopen()},
        {{"orvane://toggle"}, LaunchRequest::url("orvane://toggle")},
        {{"ORVANE://record/stop"}, LaunchRequest::url("ORVANE://record/stop")},
        {{"orvane://record", "orvane://cancel"}, LaunchRequest::url("orvane://record")},
        {{"take.WAV"}, LaunchRequest::file(wav)},
        {{wav}, LaunchRequest::file(wav)},
        {{"file://" + folder.path().string() + "/%D0%BC%D0%BE%D0%B9%20%D1%84%D0%B0%D0%B9%D0%BB.flac"},
            LaunchRequest::file(flac)},
        {{"file://localhost" + wav}, LaunchRequest::file(wav)},
        {{"file://server/share/take.wav"}, std::nullopt},
        {{"https://example.com/take.wav"}, std::nullopt},
        {{"notes.txt"}, std::nullopt},
        {{"missing.wav"}, std::nullopt},
        {{folder.path().string()}, std::nullopt},
        {{"orvane://toggle\nsecond line"}, std::nullopt},
        {{""}, std::nullopt},
        {{"orvane://" + std::string(9000, 'a')}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front().substr(0, 60));
        const Result result = parse(c.arguments);
        if (c.expected) {
            // The streamed reason is evaluated only when the assertion fails, that is, when the
            // result really holds a refusal, so std::get cannot throw here.
            ASSERT_TRUE(std::holds_alternative<LaunchRequest>(result)) << std::get<LaunchRefusal>(result).reason;
            EXPECT_EQ(std::get<LaunchRequest>(result), *c.expected);
        } else {
            ASSERT_TRUE(std::holds_alternative<LaunchRefusal>(result));
            // Every refusal must carry a reason that is not empty.
            EXPECT_FALSE(std::get<LaunchRefusal>(result).reason.empty());
        }
    }
}

TEST_F(LaunchRequestTest, MessagesRoundTripAndForgedOnesAreRefused)
{
    const std::string wav = (folder.path() / "take.WAV").string();
    for (const auto& request :
        {LaunchRequest::reopen(), LaunchRequest::url("orvane://settings"), LaunchRequest::file(wav)})
        EXPECT_EQ(LaunchRequests::decode(LaunchRequests::encode(request)), request);

    // A message is a verb, a space, a value and a final newline. decode must refuse other schemes,
    // relative paths, files that are not audio or are outside the expected ones, a missing
    // newline, a carriage return, unknown verbs, and "reopen" followed by text.
    const std::vector<std::string> forged{
        "url https://example.com\n",
        "file relative.wav\n",
        "file " + (folder.path() / "notes.txt").string() + "\n",
        "file /etc/passwd\n",
        "url orvane://toggle", // no end of line
        "url orvane://a\rb\n", // control character
        "run rm -rf /\n",
        "reopen now\n",
    };
    for (const auto& message : forged)
        EXPECT_EQ(LaunchRequests::decode(message), std::nullopt) << message;
}

TEST_F(LaunchRequestTest, AnEncodedControlCharacterNeverSplitsOrRedirectsARequest)
{
    // A file whose name holds a line break, beside the file its tail names.
    const std::string base = folder.path().string();
    std::ofstream(folder.path() / "take.wav\nother.wav") << "RIFF";
    std::ofstream(folder.path() / "other.wav") << "RIFF";
    // Even with a file whose name really contains a line break, the percent-encoded LF, CR and NUL
    // in a file URL are refused. They are not decoded into a path that could name that file or the
    // "other.wav" beside it.
    for (const std::string& argument : {"file://" + base + "/take.wav%0Aother.wav",
             "file://" + base + "/take.wav%0Dother.wav", "file://" + base + "/take.wav%00.wav"}) {
        SCOPED_TRACE(argument);
        EXPECT_TRUE(std::holds_alternative<LaunchRefusal>(parse({argument})));
    }
    // Whatever a request holds, its message is one line, and what the other
    // side reads back is that request or nothing.
    const std::string percent = base + "/100%.wav";
    std::ofstream(percent) << "RIFF";
    for (const auto& request : {LaunchRequest::file(base + "/take.wav\nother.wav"), LaunchRequest::file(percent),
             LaunchRequest::url("orvane://a\nfile " + base + "/other.wav"), LaunchRequest::file(base + "/x%0A.wav")}) {
        SCOPED_TRACE(request.value);
        const std::string message = LaunchRequests::encode(request);
        // The first newline being the last character means the message holds exactly one newline,
        // at its end.
        EXPECT_EQ(message.find('\n'), message.size() - 1);
        EXPECT_EQ(message.find('\r'), std::string::npos);
        const auto decoded = LaunchRequests::decode(message);
        // Some of these requests may not decode at all, such as a link holding a newline. Only a
        // decoded result is checked, and it must be the same request, never a different one.
        if (decoded) {
            EXPECT_EQ(*decoded, request);
        }
    }
    // A literal "%" in a real file name must survive encoding and decoding, so escaping may not
    // turn "100%.wav" into another name.
    EXPECT_EQ(LaunchRequests::decode(LaunchRequests::encode(LaunchRequest::file(percent))), LaunchRequest::file(percent));
}

} // namespace
} // namespace orvane
