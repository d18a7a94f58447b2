#pragma once

// A loopback HTTP server for tests that plays a remote service: it listens on
// 127.0.0.1 at a free port, records every request it receives (raw target,
// decoded query items in order, headers, body or multipart parts in order) and
// answers with a canned reply or a handler's. Replies can be held back to test
// time-outs and cancellation of requests in flight. Nothing leaves the machine.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace orvane::test {

struct ReceivedPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string data;
};

struct ReceivedRequest {
    std::string method;
    // The path, percent-decoded.
    std::string path;
    // The request target exactly as sent, query included.
    std::string target;
    // Query items in the order sent; names and values decoded as a web server
    // decodes them ("%XX" and "+" as a space).
    std::vector<std::pair<std::string, std::string>> query;
    std::vector<std::pair<std::string, std::string>> headers;
    // The raw body; empty for a multipart body, whose parts are in `parts`.
    std::string body;
    std::vector<ReceivedPart> parts;

    // The first value of a header, its name compared ignoring case.
    std::optional<std::string> header(std::string_view name) const;
    std::size_t headerCount(std::string_view name) const;
    std::vector<std::string> queryValues(std::string_view name) const;
    // The names of the multipart parts, in order.
    std::vector<std::string> partNames() const;
    std::vector<std::string> partValues(std::string_view name) const;
};

struct CannedReply {
    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

// A reply without headers of its own.
inline CannedReply canned(int status, std::string body, std::string contentType = "application/json")
{
    return CannedReply{status, std::move(body), std::move(contentType), {}};
}

class LoopbackServer {
public:
    using Handler = std::function<CannedReply(const ReceivedRequest&)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" and that followed by `path`.
    std::string baseURL() const;
    std::string url(std::string_view path) const;

    // Every later request gets this reply (the default is 200 with "{}").
    void reply(CannedReply reply);
    void handle(Handler handler);

    // Runs on the server's thread once the first half of a reply's body has
    // gone out and before the rest goes (a transfer that stalls halfway while
    // it runs); it is given the request answered.
    void pauseHalfway(std::function<void(const ReceivedRequest&)> hook);

    // While held, requests are recorded but their replies wait for release.
    void holdReplies();
    void releaseReplies();

    // Waits until at least `count` requests have arrived; false on time-out.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5));
    std::size_t requestCount() const;
    std::vector<ReceivedRequest> requests() const;
    // The last request received; fails the test when there is none.
    ReceivedRequest lastRequest() const;

    // A loopback URL on which nothing listens.
    static std::string closedPortURL();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Handler handler_;
    std::function<void(const ReceivedRequest&)> halfway_;
    bool held_ = false;
    std::vector<ReceivedRequest> requests_;
};

// Percent-decodes a query name or value ("+" is a space).
std::string decodeQueryComponent(std::string_view text);

} // namespace orvane::test
