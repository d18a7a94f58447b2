#pragma once

// What the cloud speech clients share: the engine id and name, the service's
// access data, the model, where the key comes from and the HTTP session.

#include <memory>
#include <optional>
#include <string>

#include "core/http/APIAccess.h"
#include "core/http/HTTPSession.h"
#include "core/services/KeyProvider.h"
#include "core/engine/TranscriptionEngine.h"

namespace orvane {

class CloudSpeechClient : public TranscriptionEngine {
public:
    std::string id() const final { return id_; }
    std::string displayName() const final { return displayName_; }
    bool isLocal() const final { return false; }

    const APIAccess& access() const { return access_; }
    const std::string& model() const { return model_; }
    const std::shared_ptr<const HTTPSession>& session() const { return session_; }

protected:
    // The display name is the service's name (`serviceName`, else the access
    // data's), " · " and the model. A null session means the shared one.
    CloudSpeechClient(std::string id, APIAccess access, std::string model, KeyProvider key,
        std::shared_ptr<const HTTPSession> session, std::optional<std::string> serviceName = std::nullopt);

    const KeyProvider& keyProvider() const { return key_; }

private:
    std::string id_;
    std::string displayName_;
    APIAccess access_;
    std::string model_;
    KeyProvider key_;
    std::shared_ptr<const HTTPSession> session_;
};

} // namespace orvane
