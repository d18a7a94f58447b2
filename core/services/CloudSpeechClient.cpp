/*
 * Stores the state shared by every cloud speech client. A null session is replaced by the shared
 * HTTP::session().
 */
#include "core/services/CloudSpeechClient.h"

#include "core/http/HTTP.h"

namespace orvane {

CloudSpeechClient::CloudSpeechClient(std::string id, APIAccess access, std::string model, KeyProvider key,
    std::shared_ptr<const HTTPSession> session, std::optional<std::string> serviceName)
    : id_(std::move(id))
    , access_(std::move(access))
    , model_(std::move(model))
    , key_(std::move(key))
    , session_(session ? std::move(session) : HTTP::session())
{
    // For example, serviceName "Deepgram" and model "m1" give "Deepgram · m1". Without
    // serviceName, the access data's service name is used.
    displayName_ = serviceName.value_or(access_.service) + " · " + model_;
}

} // namespace orvane
