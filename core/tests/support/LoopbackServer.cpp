#include "core/tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>
#include <httplib.h>

#include "core/common/PercentDecoding.h"

namespace orvane::test {

namespace {

// Folds only ASCII letters, as header names need; any other byte must match exactly.
bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Everything after the first '?' is split at '&', empty items are skipped, and a name without '='
// gets an empty value. Names and values are decoded, and repeats are kept in order, so
// "?a=1&&b&a=2" gives (a,"1"), (b,""), (a,"2").
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view target)
{
    std::vector<std::pair<std::string, std::string>> items;
    const auto question = target.find('?');
    if (question == std::string_view::npos)
        return items;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        // Without a further '&' this item is the last, and the loop ends.
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (item.empty())
            continue;
        const auto eq = item.find('=');
        std::string name = decodeQueryComponent(item.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : decodeQueryComponent(item.substr(eq + 1));
        items.emplace_back(std::move(name), std::move(value));
    }
    return items;
}

} // namespace

std::string decodeQueryComponent(std::string_view text)
{
    return PercentDecoding::decoded(text, true);
}

// Returns the first header whose name matches in any letter case; the name must match in full.
std::optional<std::string> ReceivedRequest::header(std::string_view name) const
{
    for (const auto& [n, v] : headers) {
        if (sameNameIgnoringCase(n, name))
            return v;
    }
    return std::nullopt;
}

// Counts repeats, which header() hides because it stops at the first match.
std::size_t ReceivedRequest::headerCount(std::string_view name) const
{
    std::size_t count = 0;
    for (const auto& header : headers)
        count += sameNameIgnoringCase(header.first, name) ? 1 : 0;
    return count;
}

// Query names are matched by exact case, unlike header names; values come in request order.
std::vector<std::string> ReceivedRequest::queryValues(std::string_view name) const
{
    std::vector<std::string> values;
    for (const auto& [n, v] : query) {
        if (n == name)
            values.push_back(v);
    }
    return values;
}

std::vector<std::string> ReceivedRequest::partNames() const
{
    std::vector<std::string> names;
    for (const auto& part : parts)
        names.push_back(part.name);
    return names;
}

std::vector<std::string> ReceivedRequest::partValues(std::string_view name) const
{
    std::vector<std::string> values;
    for (const auto& part : parts) {
        if (part.name == name)
            values.push_back(part.data);
    }
    return values;
}

LoopbackServer::LoopbackServer()
    : server_(std::make_unique<httplib::Server>())
{
    handler_ = [](const ReceivedRequest&) { return CannedReply{}; };

    // A single function serves every method. GET and DELETE pass no reader and take the body
    // httplib has already read; the other methods stream the body through the reader.
    auto serve = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
        ReceivedRequest received;
        received.method = req.method;
        received.path = req.path;
        received.target = req.target;
        received.query = parseQuery(req.target);
        for (const auto& [name, value] : req.headers)
            received.headers.emplace_back(name, value);
        if (reader) {
            if (req.is_multipart_form_data()) {
                (*reader)(
                    [&](const httplib::MultipartFormData& part) {
                        // The header callback opens a part and the data callback appends to the
                        // last opened part, which relies on each part's header arriving before its
                        // data.
                        received.parts.push_back({part.name, part.filename, part.content_type, {}});
                        return true;
                    },
                    [&](const char* data, std::size_t n) {
                        received.parts.back().data.append(data, n);
                        return true;
                    });
            } else {
                (*reader)([&](const char* data, std::size_t n) {
                    received.body.append(data, n);
                    return true;
                });
            }
        } else {
            received.body = req.body;
        }

        Handler handler;
        std::function<void(const ReceivedRequest&)> halfway;
        {
            std::unique_lock lock(mutex_);
            // Recording and notifying before waiting on held_ lets waitForRequests see a request
            // that is still held.
            requests_.push_back(received);
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_; });
            // The handler and hook are copied under the lock only after the hold ends, so a
            // handler set while replies were held applies, and the handler then runs without the
            // lock, free to call members that take it.
            handler = handler_;
            halfway = halfway_;
        }
        CannedReply reply = handler(received);
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            res.set_header(name, value);
        // A split needs at least two bytes so that both halves hold data. The body moves into a
        // shared pointer that the provider lambda's copies share, while the content type is left
        // where it was.
        if (halfway && reply.body.size() > 1) {
            auto body = std::make_shared<const std::string>(std::move(reply.body));
            const std::size_t half = body->size() / 2;
            res.set_content_provider(body->size(), reply.contentType,
                [body, half, halfway, received](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    // Writes are capped at the half until the offset reaches it, and the hook runs
                    // before the second half. For a 10-byte body, half is 5: the first write sends
                    // at most bytes 0 to 4, then at offset 5 the hook runs and the rest follows.
                    if (offset == half)
                        halfway(received);
                    const std::size_t end = offset < half ? half : body->size();
                    return sink.write(body->data() + offset, std::min(length, end - offset));
                });
        } else if (!reply.body.empty() || reply.status != 204) {
            res.set_content(reply.body, reply.contentType.c_str());
        }
    };

    // The pattern matches every path, so each path reaches serve.
    const std::string any = ".*";
    server_->Get(any, [serve](const httplib::Request& req, httplib::Response& res) { serve(req, res, nullptr); });
    server_->Delete(any, [serve](const httplib::Request& req, httplib::Response& res) { serve(req, res, nullptr); });
    auto withReader = [serve](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& reader) { serve(req, res, &reader); };
    server_->Post(any, withReader);
    server_->Put(any, withReader);
    server_->Patch(any, withReader);

    // Binding before the thread starts makes port_ known when the constructor returns; failure to
    // bind throws.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("the loopback server could not bind a port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

LoopbackServer::~LoopbackServer()
{
    // Releasing held replies first keeps waiting request threads from blocking stop and join. The
    // wait below lasts at most about five seconds.
    releaseReplies();
    // stop() is a no-op until the accept loop runs; wait for it briefly.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string LoopbackServer::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackServer::url(std::string_view path) const
{
    std::string result = baseURL();
    // Adds a slash when the path lacks one, so url("v1") and url("/v1") give the same address and
    // url("") ends in "/".
    if (path.empty() || path.front() != '/')
        result += '/';
    result += path;
    return result;
}

void LoopbackServer::pauseHalfway(std::function<void(const ReceivedRequest&)> hook)
{
    std::lock_guard lock(mutex_);
    halfway_ = std::move(hook);
}

// The same reply is returned for every request until another handler is set.
void LoopbackServer::reply(CannedReply reply)
{
    handle([reply = std::move(reply)](const ReceivedRequest&) { return reply; });
}

void LoopbackServer::handle(Handler handler)
{
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

// Requests arriving while held are still recorded and counted; only their replies wait.
void LoopbackServer::holdReplies()
{
    std::lock_guard lock(mutex_);
    held_ = true;
}

void LoopbackServer::releaseReplies()
{
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
}

// Counts every request since the server started, not just new ones, and returns false if the limit
// passes first.
bool LoopbackServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

std::size_t LoopbackServer::requestCount() const
{
    std::lock_guard lock(mutex_);
    return requests_.size();
}

std::vector<ReceivedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

// With no request received this records a test failure and returns an empty request instead of
// throwing.
ReceivedRequest LoopbackServer::lastRequest() const
{
    std::lock_guard lock(mutex_);
    if (requests_.empty()) {
        ADD_FAILURE() << "the loopback server received no request";
        return {};
    }
    return requests_.back();
}

// Binds a socket to a loopback port the system chooses, reads that port, and closes the socket
// without listening, so the URL names a port with no server of this process. When creating,
// binding or reading the socket fails, port 9 is used.
std::string LoopbackServer::closedPortURL()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int port = 9;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    if (fd >= 0)
        ::close(fd);
    return "http://127.0.0.1:" + std::to_string(port);
}

} // namespace orvane::test
