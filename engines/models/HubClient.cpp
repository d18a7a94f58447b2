/*
 * Talks to a model hub: listing builds a tree URL for a manifest, fetches it through the shared
 * HTTP session and turns the JSON array into checked file entries, while fetch downloads one file
 * with libcurl into a partial file, resuming with a byte range when the partial already holds
 * data. The write callback enforces a size limit, restarts the file when the server ignores the
 * range and rejects statuses other than 200 and 206; the progress callback aborts on a stop
 * request. After the transfer, fetch turns the recorded outcome into OrvaneError cases in a fixed
 * order.
 */
#include "engines/models/HubClient.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <variant>

#include <curl/curl.h>
#include <unistd.h>

#include "core/common/Json.h"
#include "core/common/OrvaneError.h"
#include "core/http/HTTP.h"
#include "core/http/HTTPSession.h"
#include "engines/models/ModelPaths.h"

namespace fs = std::filesystem;

namespace orvane {

namespace {

// These deleters let unique_ptr release the curl handle, header list and file on every exit path,
// throws included.
struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Each slash-separated part is escaped on its own so the slashes stay literal: "a b/c" becomes
// "a%20b/c", and an empty part stays empty, so "a//b" keeps both slashes.
std::string escapedPath(std::string_view path)
{
    std::string out;
    while (true) {
        const auto slash = path.find('/');
        const auto part = path.substr(0, slash);
        char* escaped = curl_easy_escape(nullptr, part.data(), static_cast<int>(part.size()));
        out += escaped ? escaped : "";
        curl_free(escaped);
        if (slash == std::string_view::npos)
            return out;
        out += '/';
        path.remove_prefix(slash + 1);
    }
}

// Trailing slashes are stripped so joining with "/" gives a single slash: "hub//" becomes "hub".
std::string trimmedEndpoint(std::string endpoint)
{
    while (!endpoint.empty() && endpoint.back() == '/')
        endpoint.pop_back();
    return endpoint;
}

// Shared by fetch and both curl callbacks through a pointer, so it lives on fetch's stack for the
// whole transfer.
struct Transfer {
    std::FILE* file = nullptr;
    std::int64_t already = 0; // bytes in the partial file before this request
    std::int64_t written = 0; // bytes in the partial file now
    // The largest allowed size of the whole partial file, bytes from earlier attempts included.
    std::int64_t limit = 0;
    // The response status, read at the first body chunk or after the transfer.
    long status = 0;
    // Set by the first body chunk so the status is checked only once.
    bool started = false;
    bool tooLong = false;
    bool writeFailed = false;
    CURL* handle = nullptr;
    // Points at fetch's callback, which may be an empty function.
    const std::function<void(std::int64_t)>* received = nullptr;
    std::stop_token stop;
};

// Returning fewer bytes than given makes curl abort the transfer; the flags set here tell fetch
// why.
std::size_t writeChunk(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (!t->started) {
        t->started = true;
        curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &t->status);
        // Example: 5000 bytes on disk and a range from 5000 requested, but a 200 arrives with the
        // whole file; truncating and rewinding writes it from byte 0 so the first 5000 bytes are
        // not stored twice.
        if (t->status == 200 && t->already > 0) {
            // The server ignored the range: start the file again.
            if (std::fflush(t->file) != 0 || ::ftruncate(::fileno(t->file), 0) != 0
                || std::fseek(t->file, 0, SEEK_SET) != 0) {
                t->writeFailed = true;
                return 0;
            }
            t->written = 0;
        }
        if (t->status != 200 && t->status != 206)
            return 0;
    }
    // Example: limit 1000, written 900 and a 200-byte chunk give 1100, over the limit, so the
    // transfer stops as too long.
    if (t->written + static_cast<std::int64_t>(n) > t->limit) {
        t->tooLong = true;
        return 0;
    }
    if (std::fwrite(data, 1, n, t->file) != n) {
        t->writeFailed = true;
        return 0;
    }
    t->written += static_cast<std::int64_t>(n);
    // The callback gets the partial file's total size, not just this request's bytes.
    if (t->received && *t->received)
        (*t->received)(t->written);
    return n;
}

// A non-zero return makes curl abort the transfer, so a stop request ends it at the next progress
// call.
int transferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

} // namespace

// A non-empty ORVANE_MODEL_HUB environment value replaces the public hub.
std::string HubClient::defaultEndpoint()
{
    if (const char* value = std::getenv("ORVANE_MODEL_HUB"); value && *value)
        return value;
    return "https://huggingface.co";
}

HubClient::HubClient(std::string endpoint)
    : HubClient(std::move(endpoint), Options{})
{
}

HubClient::HubClient(std::string endpoint, Options options)
    : endpoint_(trimmedEndpoint(std::move(endpoint)))
    , options_(options)
{
}

std::string HubClient::listingURL(const ModelManifest& manifest) const
{
    std::string url
        = endpoint_ + "/api/models/" + escapedPath(manifest.repository) + "/tree/" + escapedPath(manifest.revision);
    // Appended piece by piece: g++ 12 at -O3 takes "/" + std::string for an
    // overlapping copy (a false -Wrestrict) and stops Release builds.
    if (!manifest.remoteFolder.empty())
        url.append("/").append(escapedPath(manifest.remoteFolder));
    return url + "?recursive=true";
}

std::string HubClient::fileURL(const ModelManifest& manifest, const std::string& path) const
{
    // The remote folder is joined before escaping, so escapedPath keeps its slashes.
    std::string remote = manifest.remoteFolder.empty() ? path : manifest.remoteFolder + "/" + path;
    return endpoint_ + "/" + escapedPath(manifest.repository) + "/resolve/" + escapedPath(manifest.revision) + "/"
        + escapedPath(remote);
}

std::optional<std::vector<HubEntry>> HubClient::listing(const ModelManifest& manifest, std::stop_token stop) const
{
    // An unsafe manifest throws instead of returning nullopt.
    if (!manifest.isSafe())
        throw OrvaneError::badResponse("недопустимый список файлов модели");
    HTTPRequest request;
    request.url = listingURL(manifest);
    request.timeoutSeconds = options_.listingTimeoutSeconds;
    const auto outcome = HTTP::session()->perform(request, stop);
    const auto* response = std::get_if<HTTPResponse>(&outcome);
    // Transport failures and statuses other than 200 come back as nullopt, not as errors.
    if (!response || response->status != 200)
        return std::nullopt;
    const auto value
        = json::tryParse(std::string_view(reinterpret_cast<const char*>(response->body.data()), response->body.size()));
    if (!value || !value->is_array())
        return std::nullopt;
    const std::string prefix = manifest.remoteFolder.empty() ? std::string() : manifest.remoteFolder + "/";
    std::vector<HubEntry> entries;
    for (const auto& item : *value) {
        // A single non-object item rejects the whole listing.
        if (!item.is_object())
            return std::nullopt;
        const auto* path = json::find(item, "path");
        if (path && path->is_string()) {
            const auto text = path->get<std::string>();
            // A path that leaves the folder or lies outside remoteFolder refuses the whole
            // listing, not just that entry: with remoteFolder "m", "m/a.bin" passes and "x/a.bin"
            // throws.
            if (!ModelPaths::staysInside(text) || !text.starts_with(prefix))
                throw OrvaneError::badResponse("сервер моделей прислал недопустимый путь: " + text.substr(0, 200));
        }
        const auto* type = json::find(item, "type");
        // Only plain files are kept; other types are skipped, but only after their path has been
        // checked.
        if (!type || !type->is_string() || type->get<std::string>() != "file")
            continue;
        const auto* size = json::find(item, "size");
        if (!size || !size->is_number() || !path || !path->is_string())
            continue;
        HubEntry entry;
        entry.path = path->get<std::string>();
        const double bytes = size->get<double>();
        // The negated form also rejects NaN, since every comparison with NaN is false; negative
        // and oversized sizes skip the entry too.
        if (!(bytes >= 0 && bytes < 9e18))
            continue;
        entry.size = static_cast<std::int64_t>(bytes);
        if (const auto* lfs = json::find(item, "lfs"); lfs && lfs->is_object()) {
            if (const auto* oid = json::find(*lfs, "oid");
                oid && oid->is_string() && ModelPaths::isSHA256(oid->get<std::string>()))
                entry.sha256 = oid->get<std::string>();
        }
        // A git blob hash is taken only when no LFS SHA-256 was found, so an entry carries at most
        // one of the two.
        if (!entry.sha256) {
            if (const auto* oid = json::find(item, "oid");
                oid && oid->is_string() && ModelPaths::isSHA1(oid->get<std::string>()))
                entry.gitBlob = oid->get<std::string>();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void HubClient::fetch(const std::string& url, const fs::path& partial, std::int64_t limit,
    const std::function<void(std::int64_t)>& received, std::stop_token stop) const
{
    std::error_code error;
    // A failure to create the folder is ignored here; fopen below reports a folder that still
    // cannot be written.
    fs::create_directories(partial.parent_path(), error);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(partial.c_str(), "ab"));
    if (!file)
        throw OrvaneError::storage("не записывается " + partial.string());
    Transfer t;
    t.file = file.get();
    // ftell right after opening in append mode gives the length left by an earlier attempt, which
    // sets where the range starts.
    t.already = static_cast<std::int64_t>(std::ftell(file.get()));
    t.written = t.already;
    t.limit = limit;
    t.received = &received;
    t.stop = stop;
    // With limit 1000 and 1000 bytes on disk nothing is fetched. A limit of 0 skips this check,
    // and then any body byte counts as too long in writeChunk.
    if (t.already >= limit && limit > 0) {
        // Nothing left to fetch; the caller checks what is there.
        return;
    }

    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle)
        throw OrvaneError::network("curl недоступен");
    t.handle = handle.get();
    std::unique_ptr<curl_slist, ListDeleter> headers;
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Only http and https are allowed, for the first request and for redirects, and at most five
    // redirects are followed.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals, as needed when transfers run on background threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Orvane/0.1 (Linux)");
    // Only connecting has a timeout; a slow but live body is ended by stop requests instead.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutSeconds * 1000));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeChunk);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    // Progress must be switched on for curl to call transferProgress and so notice a stop.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, transferProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    if (t.already > 0) {
        const std::string range = std::to_string(t.already) + "-";
        // curl copies string options, so the range string may end with this block.
        curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
    }
    const CURLcode code = curl_easy_perform(h);
    // When no body chunk arrived, as with an empty body or an error before data, the status is
    // read here instead.
    if (!t.started)
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &t.status);
    if (std::fflush(file.get()) != 0)
        t.writeFailed = true;

    // The order decides which error is thrown: a stop beats every other outcome, then write
    // failures, then the size limit, then the HTTP status, and last the curl code.
    if (stop.stop_requested())
        throw OrvaneError::cancelled();
    if (t.writeFailed)
        throw OrvaneError::storage("не записывается " + partial.string());
    if (t.tooLong)
        throw OrvaneError::badResponse("файл модели больше ожидаемого");
    // Example: 5000 bytes on disk but a shorter file on the server makes the range unsatisfiable.
    // The partial is removed and fetch runs again with nothing on disk, which cannot take this
    // branch, so it recurses at most once.
    if (t.status == 416 && t.already > 0) {
        // The range lies beyond the file on the server: start over once.
        file.reset();
        fs::remove(partial, error);
        fetch(url, partial, limit, received, stop);
        return;
    }
    // Status 0 means no response was seen; that case falls through to the curl code below.
    if (t.status != 0 && t.status != 200 && t.status != 206)
        throw OrvaneError::server("Хранилище моделей", static_cast<int>(t.status), "скачивание файла модели");
    // Reached with status 200, 206 or none; a transport error after a good status, such as a
    // dropped connection, still throws here.
    if (code != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
        throw HTTP::transportError(HTTPSession::failure(code, osErrno, curl_easy_strerror(code)));
    }
}

} // namespace orvane
