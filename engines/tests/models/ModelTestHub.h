#pragma once

// A model hub on the loopback for download tests: it lists the files it
// holds and serves them, honouring a byte range when told to.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <openssl/evp.h>

#include "core/common/Json.h"
#include "core/tests/support/LoopbackServer.h"
#include "engines/models/ModelFolder.h"
#include "engines/models/ModelManifest.h"

namespace orvane::test {

// Writes a file of the test's, making its folder first.
inline void writeFile(const std::filesystem::path& path, const std::string& contents)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

class ModelTestHub {
public:
    explicit ModelTestHub(std::string repository = "owner/models")
        : repository_(std::move(repository))
    {
        server_.handle([this](const ReceivedRequest& request) { return serve(request); });
    }

    void add(const std::string& path, std::string contents) { files_[path] = std::move(contents); }
    // Serve this many bytes of a file (a connection that breaks off).
    void truncate(const std::string& path, std::size_t bytes) { truncated_[path] = bytes; }
    void honourRanges(bool honour) { honourRanges_ = honour; }
    void failFiles(int status) { fileStatus_ = status; }
    // Runs on the server's thread before a file is answered: a hub that answers
    // slowly, or when the test's clock says so. Set before the first request.
    void beforeFile(std::function<void()> hook) { beforeFile_ = std::move(hook); }
    // Runs on the server's thread once half of a file has been sent, before
    // the rest: a download that stalls halfway while the hook runs.
    void midFile(std::function<void()> hook)
    {
        server_.pauseHalfway([this, hook = std::move(hook)](const ReceivedRequest& request) {
            if (request.path.starts_with("/" + repository_ + "/resolve/"))
                hook();
        });
    }
    // The listing's reply, replacing the generated one.
    void listingReply(CannedReply reply) { listing_ = std::move(reply); }

    std::string endpoint() const { return server_.baseURL(); }
    LoopbackServer& server() { return server_; }

    json::Value listingJSON() const
    {
        json::Value list = json::Value::array();
        for (const auto& [path, contents] : files_) {
            list.push_back(json::Value{{"type", "file"}, {"path", path}, {"size", contents.size()},
                {"oid", "0000000000000000000000000000000000000000"},
                {"lfs", json::Value{{"oid", sha256Of(contents)}, {"size", contents.size()}}}});
        }
        return list;
    }

    ModelManifest manifest(bool pinned) const
    {
        ModelManifest m;
        m.repository = repository_;
        for (const auto& [path, contents] : files_) {
            ModelFile file{path, std::nullopt, std::nullopt};
            if (pinned) {
                file.size = static_cast<std::int64_t>(contents.size());
                file.sha256 = sha256Of(contents);
            }
            m.files.push_back(file);
        }
        return m;
    }

    static std::string sha256Of(const std::string& contents)
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(contents.data(), contents.size(), digest, &length, EVP_sha256(), nullptr);
        static constexpr char hex[] = "0123456789abcdef";
        std::string text;
        for (unsigned int i = 0; i < length; ++i) {
            text.push_back(hex[digest[i] >> 4]);
            text.push_back(hex[digest[i] & 15]);
        }
        return text;
    }

private:
    CannedReply serve(const ReceivedRequest& request)
    {
        const std::string listingPath = "/api/models/" + repository_ + "/tree/main";
        if (request.path == listingPath) {
            if (listing_)
                return *listing_;
            return CannedReply{200, json::dump(listingJSON()), "application/json", {}};
        }
        const std::string prefix = "/" + repository_ + "/resolve/main/";
        if (!request.path.starts_with(prefix))
            return CannedReply{404, "not found", "text/plain", {}};
        if (fileStatus_ != 200)
            return CannedReply{fileStatus_, "unavailable", "text/plain", {}};
        const std::string path = request.path.substr(prefix.size());
        auto it = files_.find(path);
        if (it == files_.end())
            return CannedReply{404, "not found", "text/plain", {}};
        if (beforeFile_)
            beforeFile_();
        std::string body = it->second;
        if (auto cut = truncated_.find(path); cut != truncated_.end())
            body = body.substr(0, cut->second);
        const auto range = request.header("Range");
        if (!range || !range->starts_with("bytes="))
            return CannedReply{200, body, "application/octet-stream", {}};
        // The test server itself cuts the body to a requested range; a hub
        // that ignores ranges is played by a body the cut turns into the
        // whole file again, answered with 200.
        const std::size_t from = std::stoul(range->substr(6));
        if (from >= it->second.size())
            return CannedReply{416, "", "application/octet-stream", {}};
        if (!honourRanges_)
            return CannedReply{200, std::string(from, '#') + body, "application/octet-stream", {}};
        return CannedReply{206, body, "application/octet-stream", {}};
    }

    std::string repository_;
    LoopbackServer server_;
    std::map<std::string, std::string> files_;
    std::map<std::string, std::size_t> truncated_;
    std::optional<CannedReply> listing_;
    bool honourRanges_ = true;
    int fileStatus_ = 200;
    std::function<void()> beforeFile_;
};

} // namespace orvane::test
