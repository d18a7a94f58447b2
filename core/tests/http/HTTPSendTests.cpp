/*
 * Exercises HTTP::send against a LoopbackServer running inside the test process. Each test gives
 * the server a canned reply or a handler, builds an HTTPRequest and sends it through an
 * HTTPSession: either the fixture's own session or the shared HTTP::session(). It then checks both
 * the returned HTTPResponse or thrown OrvaneError and what the server recorded. Failure paths go
 * through sendFailure, which turns the expected throw into a value so errors can be compared with
 * EXPECT_EQ. Every test that installs a CoreLog sink resets it to an empty sink before asserting,
 * so log capture never outlives the code it watches.
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <mutex>

#include <gtest/gtest.h>
#include <zlib.h>
#include <curl/curl.h>

#include "core/http/APIAccess.h"
#include "core/http/HTTP.h"
#include "core/http/Multipart.h"
#include "core/common/CoreLog.h"
#include "core/common/OrvaneError.h"
#include "core/tests/support/LoopbackServer.h"

using namespace orvane;
using orvane::test::CannedReply;
using orvane::test::LoopbackServer;

namespace {

// The JSON body holds multibyte UTF-8, so a test can check those bytes arrive unchanged; the path
// defaults to the transcription endpoint.
HTTPRequest post(const LoopbackServer& server, std::string path = "/v1/audio/transcriptions")
{
    HTTPRequest request;
    request.method = "POST";
    request.url = server.url(path);
    request.setHeader("Content-Type", "application/json");
    const std::string body = R"({"hello":"мир"})";
    request.body.assign(body.begin(), body.end());
    return request;
}

// Returns the OrvaneError thrown by HTTP::send. If send returns normally, it records a non-fatal
// gtest failure and returns a placeholder badResponse, so the caller's comparison fails too. Only
// OrvaneError is caught; any other exception escapes to gtest. The default stop token never asks
// for a stop.
OrvaneError sendFailure(const HTTPRequest& request, const HTTPSession& session, std::string_view provider = "Groq",
    std::stop_token stop = {})
{
    try {
        HTTP::send(request, provider, session, stop);
    } catch (const OrvaneError& error) {
        return error;
    }
    ADD_FAILURE() << "the send succeeded";
    return OrvaneError::badResponse("no error");
}

// Copies body bytes into a std::string byte for byte, with no decoding, so bodies can be compared
// with string literals.
std::string text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Each test gets a fresh LoopbackServer and a default-configured HTTPSession, both destroyed when
// the test ends.
class HTTPSend : public ::testing::Test {
protected:
    LoopbackServer server;
    HTTPSession session;
};

} // namespace

TEST_F(HTTPSend, ASuccessReturnsTheBodyAndTheRequestArrivesAsBuilt)
{
    // The reply sets X-Request-Id in mixed case and the check below reads x-request-id, so
    // response.header must match names without regard to case.
    server.reply({200, R"({"text":"ok"})", "application/json", {{"X-Request-Id", "r1"}}});
    HTTPRequest request = post(server);
    request.setHeader("X-Custom", "value");

    const HTTPResponse response = HTTP::send(request, "Groq", session);

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(text(response.body), R"({"text":"ok"})");
    EXPECT_EQ(response.header("x-request-id"), "r1");
    // lastRequest is what the server parsed off the wire, so the checks below compare it with the
    // request as it was built.
    const auto received = server.lastRequest();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.path, "/v1/audio/transcriptions");
    EXPECT_EQ(received.body, R"({"hello":"мир"})");
    EXPECT_EQ(received.header("Content-Type"), "application/json");
    EXPECT_EQ(received.header("X-Custom"), "value");
    // The send must add no Expect header of its own to the POST.
    EXPECT_EQ(received.headerCount("Expect"), 0u);
}

TEST_F(HTTPSend, EveryRequestCarriesTheApplicationsUserAgent)
{
    HTTPRequest request;
    request.url = server.url("/models");
    // request.method is never set, so this shows the default method goes out as GET. The shared
    // HTTP::session() carries the application user agent and a 60 s timeout, and two calls return
    // the same object.
    HTTP::send(request, "OpenAI", *HTTP::session());
    EXPECT_EQ(server.lastRequest().method, "GET");
    EXPECT_EQ(server.lastRequest().header("User-Agent"), "Orvane/0.1 (Linux)");
    EXPECT_EQ(HTTP::session()->configuration().requestTimeoutSeconds, 60);
    EXPECT_EQ(HTTP::session().get(), HTTP::session().get());
}

TEST_F(HTTPSend, A204WithAnEmptyBodyIsASuccessWithNoBytes)
{
    server.reply({204, "", "text/plain", {}});
    const HTTPResponse response = HTTP::send(post(server), "Groq", session);
    EXPECT_EQ(response.status, 204);
    EXPECT_TRUE(response.body.empty());
}

// 401 and 403 both mean an invalid key, and 402 means out of credits. A 429 splits on its body:
// quota, credit or billing wording in any letter case gives outOfCredits, anything else
// rateLimited. Other statuses become server errors: a JSON detail msg is pulled out (the 422
// case), otherwise the raw body is kept. The 503 case shows a 300-character body cut to its first
// 200.
TEST_F(HTTPSend, EveryFailureStatusMapsThroughOneTable)
{
    struct Case {
        int status;
        std::string body;
        OrvaneError expected;
    };
    const std::vector<Case> cases = {
        {401, R"({"error":{"message":"Invalid API key"}})", OrvaneError::invalidAPIKey("Deepgram")},
        {403, "forbidden", OrvaneError::invalidAPIKey("Deepgram")},
        {402, "{}", OrvaneError::outOfCredits("Deepgram")},
        {429, R"({"error":{"message":"You exceeded your current Quota, please check your plan"}})",
            OrvaneError::outOfCredits("Deepgram")},
        {429, R"({"message":"Insufficient CREDIT balance"})", OrvaneError::outOfCredits("Deepgram")},
        {429, "billing hard limit reached", OrvaneError::outOfCredits("Deepgram")},
        {429, R"({"error":"Too many requests, slow down"})", OrvaneError::rateLimited("Deepgram")},
        {500, "Internal failure, try later", OrvaneError::server("Deepgram", 500, "Internal failure, try later")},
        {422, R"({"detail":[{"loc":["body"],"msg":"field required"}]})",
            OrvaneError::server("Deepgram", 422, "field required")},
        {404, "{}", OrvaneError::server("Deepgram", 404, "{}")},
        {301, "", OrvaneError::server("Deepgram", 301, "")},
        {503, std::string(300, 'x'), OrvaneError::server("Deepgram", 503, std::string(200, 'x'))},
    };
    for (const Case& c : cases) {
        server.reply({c.status, c.body, "application/json", {}});
        EXPECT_EQ(sendFailure(post(server), session, "Deepgram"), c.expected) << c.status << " " << c.body;
    }
    // One request per case: no failure status is retried.
    EXPECT_EQ(server.requestCount(), cases.size());
}

TEST_F(HTTPSend, ARedirectIsNotFollowed)
{
    // If the 302 were followed, the server would see a second request at /elsewhere and answer it
    // with a default CannedReply; the count of one rules that out.
    server.handle([&](const test::ReceivedRequest& r) {
        if (r.path == "/elsewhere")
            return CannedReply{};
        return CannedReply{302, "", "text/plain", {{"Location", server.url("/elsewhere")}}};
    });
    HTTPRequest request = post(server);
    // The request carries a key, so this also covers a redirect on an authorized request.
    request.authorize(APIAccess::elevenLabs(), "el-secret");
    EXPECT_EQ(sendFailure(request, session).status(), 302);
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HTTPSend, AnUnreachableServerIsANetworkFailureInTheUsersWordsAndTheTransportsTextIsLogged)
{
    std::vector<std::string> logLines;
    CoreLog::setSink([&](CoreLog::Level, std::string_view line) { logLines.emplace_back(line); });
    HTTPRequest request;
    // Nothing listens on closedPortURL, so the connect is refused. The user sees the
    // refused-connection network error, and exactly one log line holds the transport's English
    // text.
    request.url = LoopbackServer::closedPortURL() + "/v1/models";
    const OrvaneError error = sendFailure(request, session);
    CoreLog::setSink({});
    EXPECT_EQ(error, OrvaneError::network("сервер не принимает подключения."));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(logLines[0].starts_with("HTTP: Failed to connect")) << logLines[0];
}

// HTTPSession::failure sorts a curl code plus OS errno into a Kind, and HTTP::transportError maps
// each Kind to a user-facing OrvaneError. CURLE_COULDNT_CONNECT alone splits by errno:
// ECONNREFUSED is refused, ENETUNREACH and EHOSTUNREACH are offline, and ETIMEDOUT is timedOut.
TEST(TransportFailures, EachKindOfFailureHasTheUsersTextAndTheLibrarysTextGoesToTheLog)
{
    using Kind = HTTPSession::TransportFailure::Kind;
    struct Case {
        int curlCode;
        long osErrno;
        Kind kind;
        OrvaneError error;
    };
    const Case cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, 0, Kind::hostNotFound, OrvaneError::network("адрес сервера не найден.")},
        {CURLE_COULDNT_RESOLVE_PROXY, 0, Kind::hostNotFound, OrvaneError::network("адрес сервера не найден.")},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, Kind::refused, OrvaneError::network("сервер не принимает подключения.")},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, Kind::offline, OrvaneError::network("сеть недоступна.")},
        {CURLE_COULDNT_CONNECT, EHOSTUNREACH, Kind::offline, OrvaneError::network("сеть недоступна.")},
        {CURLE_COULDNT_CONNECT, ETIMEDOUT, Kind::timedOut, OrvaneError::timeout()},
        {CURLE_OPERATION_TIMEDOUT, 0, Kind::timedOut, OrvaneError::timeout()},
        {CURLE_PEER_FAILED_VERIFICATION, 0, Kind::secureChannel,
            OrvaneError::network("не удалось установить защищённое соединение.")},
        {CURLE_SSL_CONNECT_ERROR, ECONNRESET, Kind::secureChannel,
            OrvaneError::network("не удалось установить защищённое соединение.")},
        {CURLE_SSL_CACERT_BADFILE, 0, Kind::secureChannel,
            OrvaneError::network("не удалось установить защищённое соединение.")},
        {CURLE_RECV_ERROR, ECONNRESET, Kind::interrupted, OrvaneError::network("соединение прервалось.")},
        {CURLE_GOT_NOTHING, 0, Kind::interrupted, OrvaneError::network("соединение прервалось.")},
        {CURLE_URL_MALFORMAT, 0, Kind::other, OrvaneError::network("не удалось связаться с сервером.")},
        {CURLE_TOO_MANY_REDIRECTS, 0, Kind::other, OrvaneError::network("не удалось связаться с сервером.")},
        {CURLE_ABORTED_BY_CALLBACK, 0, Kind::cancelled, OrvaneError::cancelled()},
    };
    for (const Case& c : cases) {
        // A fake key is appended to the library text so the masking of the secrets passed to
        // transportError shows up in the log line.
        const std::string english = std::string(curl_easy_strerror(static_cast<CURLcode>(c.curlCode))) + " key sk-1";
        const HTTPSession::TransportFailure failure = HTTPSession::failure(c.curlCode, c.osErrno, english);
        EXPECT_EQ(failure, (HTTPSession::TransportFailure{c.kind, english})) << english;

        std::vector<std::string> logLines;
        CoreLog::setSink([&](CoreLog::Level, std::string_view line) { logLines.emplace_back(line); });
        const OrvaneError error = HTTP::transportError(failure, {"sk-1"});
        CoreLog::setSink({});
        EXPECT_EQ(error, c.error) << english;
        // The user message must hold no ASCII Latin letter, so no English library text can leak
        // into it.
        EXPECT_EQ(
            error.message().find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), std::string::npos)
            << error.message();
        // A cancellation is asked for by the caller, so it produces no log line.
        if (c.kind == Kind::cancelled) {
            EXPECT_TRUE(logLines.empty()) << "a stop asked for is not a failure to log";
            continue;
        }
        ASSERT_EQ(logLines.size(), 1u) << english;
        // The expected line is "HTTP: " plus the text with its last four characters, the key,
        // replaced: "... key sk-1" becomes "... key ***".
        EXPECT_EQ(logLines[0], "HTTP: " + english.substr(0, english.size() - 4) + "***");
    }
}

TEST_F(HTTPSend, ARequestThatOutlastsItsTimeOutIsATimeout)
{
    server.holdReplies();
    HTTPRequest request = post(server);
    // The server holds its reply, so only the 0.2 s request timeout can end the send. The single
    // request counted shows the timeout is not retried.
    request.timeoutSeconds = 0.2;
    EXPECT_EQ(sendFailure(request, session), OrvaneError::timeout());
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HTTPSend, TheSessionsTimeOutCapsEveryRequest)
{
    server.holdReplies();
    // A session with the usual user agent but a 0.2 s session-wide timeout.
    HTTPSession quick({"Orvane/0.1 (Linux)", 0.2});
    HTTPRequest request = post(server);
    // The request alone would wait an hour: the session's 0.2 s ends it (the
    // limit is far above the worst case, far below the request's own).
    request.timeoutSeconds = 3600;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(sendFailure(request, quick), OrvaneError::timeout());
    // The elapsed-time bound confirms the session limit ended the wait rather than the hour-long
    // request limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

TEST_F(HTTPSend, AStopRequestReachesARequestInFlight)
{
    server.holdReplies();
    std::stop_source stop;
    // The send runs on another thread. The test thread waits until the server has the request
    // before stopping, so the stop hits a transfer in flight rather than preventing it.
    auto pending
        = std::async(std::launch::async, [&] { return sendFailure(post(server), session, "Groq", stop.get_token()); });

    ASSERT_TRUE(server.waitForRequests(1));
    stop.request_stop();
    // The server still holds its reply: only the stop request can end the send.
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(pending.get(), OrvaneError::cancelled());
}

// A token already stopped makes send throw cancelled without contacting the server; the request
// count stays zero.
TEST_F(HTTPSend, AnAlreadyStoppedCallerSendsNothing)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(sendFailure(post(server), session, "Groq", stop.get_token()), OrvaneError::cancelled());
    EXPECT_EQ(server.requestCount(), 0u);
}

// The preset headers differ from the service's names only in case. authorize replaces them, so
// each header arrives once with its new value.
TEST_F(HTTPSend, AuthorizeSetsTheServicesHeadersReplacingEarlierValues)
{
    HTTPRequest request = post(server);
    request.setHeader("x-api-key", "old");
    request.setHeader("ANTHROPIC-VERSION", "1999");
    request.authorize(APIAccess::anthropic(), "an-key");
    HTTP::send(request, "Anthropic", session);
    const auto received = server.lastRequest();
    EXPECT_EQ(received.header("x-api-key"), "an-key");
    EXPECT_EQ(received.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(received.headerCount("x-api-key"), 1u);
    EXPECT_EQ(received.headerCount("anthropic-version"), 1u);
}

TEST(HTTPRequest, AuthorizingWithAnEmptyKeySetsTheHeaderWithOnlyThePrefix)
{
    // (The loopback server drops empty header values, so this is checked on the request.)
    HTTPRequest request;
    // An empty key still sets the header: the elevenLabs access leaves it empty, and the deepgram
    // one leaves only the "Token " prefix. An empty key is not added to request.secrets.
    request.authorize(APIAccess::elevenLabs(), "");
    EXPECT_EQ(request.header("xi-api-key"), "");
    request.authorize(APIAccess::deepgram(), "");
    EXPECT_EQ(request.header("authorization"), "Token ");
    EXPECT_TRUE(request.secrets.empty());
}

TEST_F(HTTPSend, NoKeyAppearsInAnErrorTextOrALogLine)
{
    // The key goes through three error paths: a 400 echoing the Authorization header, a 500 body
    // quoting it twice, and a refused connection.
    const std::string key = "sk-live-SECRET-0123456789";
    std::vector<std::string> logLines;
    std::mutex logMutex;
    // The mutex serializes appends in case the sink is called from more than one thread.
    CoreLog::setSink([&](CoreLog::Level, std::string_view line) {
        std::lock_guard lock(logMutex);
        logLines.emplace_back(line);
    });

    // Services that echo what they were sent must not carry the key into our texts.
    server.handle([](const test::ReceivedRequest& r) {
        // value_or lets the handler still answer when the header is absent.
        const std::string auth = r.header("Authorization").value_or("");
        return CannedReply{400, R"({"error":{"message":"Bad header: )" + auth + R"("}})", "application/json", {}};
    });
    HTTPRequest request = post(server);
    request.authorize(APIAccess::openAI(), key);
    const OrvaneError echoed = sendFailure(request, session, "OpenAI");
    // Only the key is masked, so the echoed header keeps its scheme and becomes "Bearer ***".
    EXPECT_EQ(echoed, OrvaneError::server("OpenAI", 400, "Bad header: Bearer ***"));

    server.reply({500, "upstream said " + key + " twice " + key, "text/plain", {}});
    const OrvaneError plain = sendFailure(request, session, "OpenAI");
    EXPECT_EQ(plain.message(), "upstream said *** twice ***");

    // The copy keeps request.secrets, so the network failure path masks the same key.
    HTTPRequest unreachable = request;
    unreachable.url = LoopbackServer::closedPortURL();
    const OrvaneError network = sendFailure(unreachable, session, "OpenAI");

    CoreLog::setSink({});
    // Each error's logText and what(), and every captured log line, must lack the key.
    for (const OrvaneError& error : {echoed, plain, network}) {
        EXPECT_EQ(error.logText().find(key), std::string::npos) << error.logText();
        EXPECT_EQ(std::string(error.what()).find("Bearer sk"), std::string::npos);
    }
    for (const std::string& line : logLines)
        EXPECT_EQ(line.find(key), std::string::npos) << line;
}

TEST_F(HTTPSend, ManyThreadsShareOneSession)
{
    // The handler echoes each body, so each future must get back exactly its own text. This shows
    // concurrent transfers on the shared session never swap replies.
    server.handle([](const test::ReceivedRequest& r) { return CannedReply{200, r.body, "text/plain", {}}; });
    std::vector<std::future<std::string>> replies;
    for (int i = 0; i < 8; ++i) {
        // i is captured by value because the loop moves on before the threads run.
        replies.push_back(std::async(std::launch::async, [&, i] {
            HTTPRequest request = post(server);
            const std::string body = "request " + std::to_string(i);
            request.body.assign(body.begin(), body.end());
            return text(HTTP::send(request, "Groq", *HTTP::session()).body);
        }));
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(replies[static_cast<std::size_t>(i)].get(), "request " + std::to_string(i));
}

TEST_F(HTTPSend, AMultipartBodyArrivesAsItsPartsInOrder)
{
    Multipart form;
    // The file data includes a zero byte and 0xFF to check binary bytes survive the upload.
    const std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F', 0, 1, 2, 0xFF};
    form.file("file", "audio.wav", "audio/wav", wav);
    form.field("model", "whisper-1");
    form.field("languages[]", "ru");
    form.field("languages[]", "en");
    HTTPRequest request = post(server);
    // The form's content type carries its boundary and replaces the JSON type set by post.
    request.setHeader("Content-Type", form.contentType());
    request.body = form.finalized();

    HTTP::send(request, "OpenAI", session);

    const auto received = server.lastRequest();
    // The repeated languages[] field arrives twice, in the order added.
    EXPECT_EQ(received.partNames(), (std::vector<std::string>{"file", "model", "languages[]", "languages[]"}));
    ASSERT_EQ(received.parts.size(), 4u);
    EXPECT_EQ(received.parts[0].filename, "audio.wav");
    EXPECT_EQ(received.parts[0].contentType, "audio/wav");
    EXPECT_EQ(received.parts[0].data, std::string(wav.begin(), wav.end()));
    EXPECT_EQ(received.partValues("languages[]"), (std::vector<std::string>{"ru", "en"}));
}

namespace {

// `size` zero bytes, gzip-compressed.
std::string gzipOfZeros(std::size_t size)
{
    z_stream stream{};
    // Window bits 15 + 16 make zlib write a gzip wrapper rather than a zlib one; memLevel 9 is the
    // maximum.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // One 1 MiB zero chunk is fed repeatedly, so memory stays fixed whatever size is asked for.
    // For 64 MiB that is 64 passes, the last with Z_FINISH.
    const std::vector<unsigned char> chunk(1 << 20, 0);
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    std::size_t left = size;
    int flush = Z_NO_FLUSH;
    do {
        const std::size_t n = std::min(left, chunk.size());
        left -= n;
        // Z_FINISH goes only with the final piece. For size 0, the first pass finishes with no
        // input.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = const_cast<unsigned char*>(chunk.data());
        stream.avail_in = static_cast<uInt>(n);
        // A full 64 KiB output buffer means deflate may still have more to write, so the inner
        // loop keeps draining until a call leaves room.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

} // namespace

// A small compressed reply that expands far beyond what any service sends is
// not buffered without limit: the transfer stops at the cap and fails cleanly.
TEST_F(HTTPSend, AReplyIsCappedAfterDecompression)
{
    HTTPSession capped(HTTPSession::Configuration{.maxReplyBytes = 1 << 20});
    const std::string bomb = gzipOfZeros(std::size_t{64} << 20);
    // 64 MiB of zeros compresses to under 1 MiB, so only the decompressed size can break the cap.
    ASSERT_LT(bomb.size(), std::size_t{1} << 20);
    server.reply({200, bomb, "application/json", {{"Content-Encoding", "gzip"}}});
    const OrvaneError error = sendFailure(post(server), capped);
    // Going past maxReplyBytes throws badResponse naming the cap in bytes.
    EXPECT_EQ(error, OrvaneError::badResponse("reply larger than 1048576 bytes"));

    // At the cap exactly, the reply still arrives whole.
    server.reply({200, gzipOfZeros(1 << 20), "application/json", {{"Content-Encoding", "gzip"}}});
    // Exactly 1 MiB decompressed is accepted: only a reply above the cap fails.
    EXPECT_EQ(HTTP::send(post(server), "Groq", capped).body.size(), std::size_t{1} << 20);

    // An error reply is capped as well.
    server.reply({500, std::string((1 << 20) + 1, 'x'), "text/plain", {}});
    // A 500 body one byte over the cap yields the size error, not a server error.
    EXPECT_EQ(sendFailure(post(server), capped), OrvaneError::badResponse("reply larger than 1048576 bytes"));

    // The default cap is at least 16 MiB.
    EXPECT_GE(HTTPSession::Configuration{}.maxReplyBytes, std::size_t{16} << 20);
}
