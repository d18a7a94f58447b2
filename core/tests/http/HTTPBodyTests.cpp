/*
 * Checks two helpers for HTTP response bodies given as bytes. errorMessage tries known JSON
 * members in a fixed order and otherwise falls back to at most the first 200 bytes of the body. It
 * gives an empty string when that head is not valid UTF-8, and it replaces the given keys before
 * cutting. json accepts only a top-level object and reports any other body as a bad response that
 * names just the body's byte count.
 */
#include <gtest/gtest.h>

#include "core/http/HTTP.h"
#include "core/common/OrvaneError.h"

using namespace orvane;

namespace {

// Copies the text's bytes unchanged, so the tests can feed multibyte UTF-8 and invalid bytes
// alike.
std::vector<std::uint8_t> bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

} // namespace

TEST(HTTPErrorMessage, TakesTheFirstMatchingMemberOfAJSONBody)
{
    // The order the cases show: error.message, then error as a string, err_msg, message,
    // detail.message, the first detail entry's msg, and detail as a string. Later members lose to
    // earlier ones, and other members are ignored.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"error":{"message":"bad key","type":"x"},"message":"outer"})", "bad key"},
        {R"({"error":"plain error","message":"outer"})", "plain error"},
        {R"({"error":{"code":1},"err_msg":"deepgram style","message":"m"})", "deepgram style"},
        {R"({"message":"just message","detail":"d"})", "just message"},
        {R"({"detail":{"message":"detail message"}})", "detail message"},
        {R"({"detail":[{"msg":"first msg","loc":[]},{"msg":"second"}]})", "first msg"},
        {R"({"detail":"detail string"})", "detail string"},
        {R"({"error":{"message":"ignored"},"x":1})", "ignored"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(HTTP::errorMessage(bytes(body)), expected) << body;
}

TEST(HTTPErrorMessage, FallsBackToTheFirst200BytesOfTheBody)
{
    // A known member whose value is not a string, or a detail list holding a non-object, makes the
    // helper give up on the JSON and return the raw body. The same fallback applies to non-object
    // bodies and to empty input.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{}", "{}"},
        {"Service Unavailable", "Service Unavailable"},
        {"  spaced text \n", "  spaced text \n"},
        {R"({"error":{"message":5}})", R"({"error":{"message":5}})"},
        {R"({"detail":[{"msg":"m"},"not an object"]})", R"({"detail":[{"msg":"m"},"not an object"]})"},
        {R"({"detail":[]})", R"({"detail":[]})"},
        {R"(["error"])", R"(["error"])"},
        {"", ""},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(HTTP::errorMessage(bytes(body)), expected) << body;

    // 300 ASCII bytes are cut to exactly 200.
    const std::string ascii(300, 'a');
    EXPECT_EQ(HTTP::errorMessage(bytes(ascii)), std::string(200, 'a'));
}

TEST(HTTPErrorMessage, GivesNothingWhenTheHeadIsNotUTF8)
{
    // "я" is two bytes: starting at byte 199 it is cut in half by the 200-byte limit.
    const std::string cut = std::string(199, 'a') + "я";
    EXPECT_EQ(HTTP::errorMessage(bytes(cut)), "");
    // With 198 bytes in front, the two-byte letter ends exactly at byte 200, so the head stays
    // valid, keeps the letter and drops the tail.
    const std::string whole = std::string(198, 'a') + "я" + "tail";
    EXPECT_EQ(HTTP::errorMessage(bytes(whole)), std::string(198, 'a') + "я");
    // Invalid bytes at the very start make the head invalid UTF-8, so nothing is returned.
    EXPECT_EQ(HTTP::errorMessage(bytes("\xff\xfe broken")), "");
}

TEST(HTTPJson, ReturnsATopLevelObject)
{
    const json::Value value = HTTP::json(bytes(R"({"text":"привет","n":1})"));
    EXPECT_EQ(value.at("text").get<std::string>(), "привет");
}

TEST(HTTPJson, AnythingButAnObjectIsABadResponseNamingOnlyTheByteCount)
{
    // Each message carries only the length: [1,2], "str" and {"a": are 5 bytes each, and the body
    // text itself never appears.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[1,2]", "not JSON, 5 bytes"},
        {"", "not JSON, 0 bytes"},
        {"secret body text", "not JSON, 16 bytes"},
        {"\"str\"", "not JSON, 5 bytes"},
        {"{\"a\":", "not JSON, 5 bytes"},
    };
    for (const auto& [body, text] : cases) {
        try {
            HTTP::json(bytes(body));
            ADD_FAILURE() << "no error for " << body;
        } catch (const OrvaneError& error) {
            EXPECT_EQ(error, OrvaneError::badResponse(text));
        }
    }
}

// A plain-text reply that echoes the key across the 200-byte cut: the key is
// replaced before the cut, so no prefix of it survives, wherever it starts.
TEST(HTTPErrorMessage, SecretsAreRedactedBeforeTheCut)
{
    const std::string key = "sk-live-SECRET-0123456789";
    // Starts from 150 to 210 put the key before, across and after the 200-byte mark; in every case
    // no sk- may remain and the message must fit in 200 bytes.
    for (std::size_t start = 150; start <= 210; ++start) {
        const std::string body = std::string(start, 'a') + key + " tail";
        const std::string message = HTTP::errorMessage(bytes(body), {key});
        EXPECT_EQ(message.find("sk-"), std::string::npos) << start << ": " << message;
        EXPECT_LE(message.size(), 200u);
    }
    // Two echoes: the first shrinking must not pull a part of the second into the head.
    const std::string twice = std::string(100, 'a') + key + std::string(80, 'b') + key + "end";
    EXPECT_EQ(HTTP::errorMessage(bytes(twice), {key}).find("sk-"), std::string::npos);
    // In a JSON body, the key inside the chosen message is replaced by ***.
    EXPECT_EQ(HTTP::errorMessage(bytes(R"({"error":"bad )" + key + R"("})"), {key}), "bad ***");
}
