/*
 * Runs one HTTP exchange per call through libcurl. perform builds fresh easy and multi handles,
 * sets the request's options, and drives the multi handle in a loop. A stop request can end that
 * loop's wait through curl_multi_wakeup. The callbacks share one Transfer: writeBody fills the
 * body under the size cap, readHeader keeps the final response's headers, and progress aborts the
 * transfer when a stop is requested. After the loop, perform checks cancellation, then an oversize
 * reply, then a multi error, then the curl result, before it reads the status.
 */
#include "core/http/HTTPSession.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace orvane {

namespace {

using Failure = HTTPSession::TransportFailure;

// These deleters let unique_ptr release curl handles and header lists on every return path of
// perform.
struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Holds the state shared by the three callbacks of one transfer. It lives on perform's stack, so
// it outlives the transfer.
struct Transfer {
    HTTPResponse response;
    std::stop_token stop;
    std::size_t maxReplyBytes = 0;
    bool tooLarge = false;
};

// Receives the body as it arrives, after decompression: the cap holds for
// what the reply expands to, not for what travels.
std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The room left is the cap minus the bytes stored, and min keeps the subtraction from
    // wrapping. With 10 bytes of room, a 16-byte chunk is refused.
    if (n > transfer->maxReplyBytes - std::min(transfer->maxReplyBytes, transfer->response.body.size())) {
        // The flag lets perform report the write error as the cap being reached.
        transfer->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    transfer->response.body.insert(transfer->response.body.end(), data, data + n);
    return n;
}

// Strips spaces and tabs at the front, and also CR and LF at the back, where curl's header lines
// end.
std::string_view trimmedASCII(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::size_t readHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        // A new response begins (after an interim 1xx one): keep only the final headers.
        transfer->response.headers.clear();
        return n;
    }
    // Lines without a colon, such as the blank line that ends the headers, are skipped.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return n;
    std::string name(trimmedASCII(line.substr(0, colon)));
    std::string value(trimmedASCII(line.substr(colon + 1)));
    // A repeated header keeps its last value, under any letter case of its name.
    if (!name.empty())
        transfer->response.headers.insert_or_assign(std::move(name), std::move(value));
    return n;
}

// A non-zero return makes curl abort with CURLE_ABORTED_BY_CALLBACK, which perform reports as
// cancelled.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

// Bounds the request's time-out by the cap. A non-positive or non-finite request falls back to the
// cap, and to 60 seconds when neither is usable. For example, 120 with cap 60 gives 60000, and 0
// with cap 30 gives 30000. The result is clamped to between 1 ms and one day.
long timeoutMilliseconds(double requested, double cap)
{
    double seconds = requested;
    if (!std::isfinite(seconds) || seconds <= 0)
        seconds = cap;
    if (std::isfinite(cap) && cap > 0)
        seconds = std::min(seconds, cap);
    if (!std::isfinite(seconds) || seconds <= 0)
        seconds = 60;
    const double ms = std::clamp(seconds * 1000.0, 1.0, 86400.0 * 1000.0);
    return static_cast<long>(ms);
}

// call_once runs curl_global_init a single time, however many threads construct sessions.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A failed append leaves the list as it was, so only that header is dropped.
std::unique_ptr<curl_slist, ListDeleter> headerList(const HTTPRequest& request)
{
    curl_slist* list = nullptr;
    auto append = [&list](const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (next)
            list = next;
    };
    for (const auto& [name, value] : request.headers) {
        // "Name;" is how curl is told to send a header with an empty value.
        append(value.empty() ? name + ";" : name + ": " + value);
    }
    // Never wait for a "100 Continue" before sending a large body.
    if (!request.header("Expect"))
        append("Expect:");
    return std::unique_ptr<curl_slist, ListDeleter>(list);
}

} // namespace

// A failed connect is split by the OS error number: refused, timed out, or otherwise offline.
HTTPSession::TransportFailure HTTPSession::failure(int curlCode, long osErrno, std::string description)
{
    using Kind = Failure::Kind;
    auto kind = [curlCode, osErrno] {
        switch (curlCode) {
        case CURLE_ABORTED_BY_CALLBACK: return Kind::cancelled;
        case CURLE_OPERATION_TIMEDOUT: return Kind::timedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return Kind::hostNotFound;
        case CURLE_COULDNT_CONNECT:
            switch (osErrno) {
            case ECONNREFUSED: return Kind::refused;
            case ETIMEDOUT: return Kind::timedOut;
            default: return Kind::offline;
            }
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT: return Kind::secureChannel;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: return Kind::interrupted;
        default: return Kind::other;
        }
    };
    return Failure{kind(), std::move(description)};
}

HTTPSession::HTTPSession()
    : HTTPSession(Configuration{})
{
}

HTTPSession::HTTPSession(Configuration configuration)
    : configuration_(std::move(configuration))
{
    initialiseCurlOnce();
}

HTTPSession::Outcome HTTPSession::perform(const HTTPRequest& request, std::stop_token stop) const
{
    if (stop.stop_requested())
        return Failure{Failure::Kind::cancelled, "cancelled"};

    // Each call gets its own handles, so concurrent calls on one session share no curl state.
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        return Failure{Failure::Kind::other, "the HTTP client could not be created"};

    Transfer transfer{{}, stop, configuration_.maxReplyBytes};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    auto headers = headerList(request);
    CURL* h = easy.get();

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    // Only http and https are allowed, and redirects are never followed.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, configuration_.userAgent.c_str());
    // An empty encoding asks for every compression curl supports; curl decompresses the body
    // before writeBody sees it.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    const long timeout = timeoutMilliseconds(request.timeoutSeconds, configuration_.requestTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &readHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    // An empty body still needs a valid pointer for POSTFIELDS, so an empty POST sends zero bytes.
    static const char emptyBody[] = "";
    const char* bodyData = request.body.empty() ? emptyBody : reinterpret_cast<const char*>(request.body.data());
    const auto bodySize = static_cast<curl_off_t>(request.body.size());
    if (request.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, bodyData);
    } else {
        // Any other method is sent by name as given, and a body is attached only when there is
        // one.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty()) {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, bodyData);
        }
    }

    curl_multi_add_handle(multi.get(), h);
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    std::string multiError;
    {
        // Wakes the wait below as soon as the caller asks to stop.
        CURLM* m = multi.get();
        // The callback lives only in this scope, so it cannot touch the multi handle once the loop
        // is over.
        std::stop_callback wake(stop, [m] { curl_multi_wakeup(m); });
        int running = 1;
        while (true) {
            CURLMcode code = curl_multi_perform(m, &running);
            if (code != CURLM_OK) {
                multiError = curl_multi_strerror(code);
                break;
            }
            if (running == 0)
                break;
            if (stop.stop_requested()) {
                cancelled = true;
                break;
            }
            // Waits up to one second for activity; the stop callback's wakeup ends the wait early.
            code = curl_multi_poll(m, nullptr, 0, 1000, nullptr);
            if (code != CURLM_OK) {
                multiError = curl_multi_strerror(code);
                break;
            }
        }
        if (!cancelled && multiError.empty()) {
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(m, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == h)
                    result = message->data.result;
            }
        }
    }
    // The easy handle is removed from the multi handle before either is cleaned up.
    curl_multi_remove_handle(multi.get(), h);

    // The order matters. An aborted transfer counts as cancelled, and the cap's write error is
    // reported as tooLarge rather than as a curl failure.
    if (cancelled || result == CURLE_ABORTED_BY_CALLBACK)
        return Failure{Failure::Kind::cancelled, "cancelled"};
    if (transfer.tooLarge)
        return Failure{
            Failure::Kind::tooLarge, "reply larger than " + std::to_string(transfer.maxReplyBytes) + " bytes"};
    if (!multiError.empty())
        return Failure{Failure::Kind::other, multiError};
    if (result != CURLE_OK) {
        // curl's detailed text in the error buffer is preferred over the generic text for the
        // code.
        std::string description = std::strlen(errorBuffer) ? errorBuffer : curl_easy_strerror(result);
        long osErrno = 0;
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
        return failure(result, osErrno, std::string(trimmedASCII(description)));
    }

    long status = 0;
    // Every status, 4xx and 5xx included, is returned as a response; HTTP::send classifies it.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    transfer.response.status = static_cast<int>(status);
    return std::move(transfer.response);
}

} // namespace orvane
