#pragma once

// A loopback server playing one cloud service, with access data pointed at it
// and a key provider that counts its calls.

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/http/APIAccess.h"
#include "core/http/HTTPSession.h"
#include "core/services/KeyProvider.h"
#include "core/common/OrvaneError.h"
#include "core/engine/AudioClip.h"
#include "core/engine/WAVEncoder.h"
#include "core/tests/support/LoopbackServer.h"

namespace orvane::test {

class CloudServiceFixture : public ::testing::Test {
protected:
    LoopbackServer server;
    std::shared_ptr<const HTTPSession> session = std::make_shared<const HTTPSession>();
    std::shared_ptr<std::atomic<int>> keyCalls = std::make_shared<std::atomic<int>>(0);
    std::optional<std::string> keyValue = "test-key-123";

    // Unless a test says otherwise, the service answers with a reply that each
    // of the clients accepts.
    CloudServiceFixture()
    {
        server.reply({200, R"({"text":"ok","results":{"channels":[{"alternatives":[{"transcript":"ok"}]}]}})",
            "application/json", {}});
    }

    // The access data of a service with its base URL on the loopback server.
    APIAccess pointedAtServer(APIAccess access) const
    {
        access.baseURL = server.baseURL() + "/v1";
        return access;
    }

    KeyProvider key() const
    {
        return [calls = keyCalls, value = keyValue] {
            ++*calls;
            return value;
        };
    }

    static AudioClip clip()
    {
        AudioClip c;
        for (int i = 0; i < 1600; ++i)
            c.samples.push_back(static_cast<float>(0.5 * std::sin(i * 0.1)));
        return c;
    }

    static std::string wav()
    {
        const auto bytes = WAVEncoder::encode(clip());
        return {bytes.begin(), bytes.end()};
    }

    template <typename Call>
    static OrvaneError failure(Call&& call)
    {
        try {
            call();
        } catch (const OrvaneError& error) {
            return error;
        }
        ADD_FAILURE() << "the call succeeded";
        return OrvaneError::badResponse("no error");
    }
};

} // namespace orvane::test
