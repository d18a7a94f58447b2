// The trap every application under test is started with: the application's
// own HTTP client, given the trap's variables, reaches loopback services
// directly and sends everything else to the trap, which records and refuses it.

#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

#include "core/http/HTTPSession.h"
#include "core/tests/support/LoopbackServer.h"
#include "core/tests/support/ScopedEnv.h"
#include "tests/e2e/OutsideNetworkTrap.h"

namespace orvane::e2e {
namespace {

TEST(OutsideNetworkTrap, TheApplicationsClientReachesOnlyTheLoopbackAndTheTrapRecordsTheRest)
{
    OutsideNetworkTrap trap;
    std::vector<std::unique_ptr<test::ScopedEnv>> variables;
    for (const auto& [name, value] : trap.environment())
        variables.push_back(std::make_unique<test::ScopedEnv>(name.c_str(), value));
    test::LoopbackServer local;
    HTTPSession session;

    struct Case {
        std::string url;
        std::vector<std::string> trapped; // what the trap has recorded afterwards
        bool reachesLocal;
    };
    const Case cases[] = {
        {"https://api.groq.com/openai/v1/models", {"api.groq.com:443"}, false},
        {"http://example.com/models", {"api.groq.com:443", "http://example.com/models"}, false},
        {local.url("/v1/models"), {"api.groq.com:443", "http://example.com/models"}, true},
        {"http://localhost:" + std::to_string(local.port()) + "/v1/models",
            {"api.groq.com:443", "http://example.com/models"}, true},
    };
    std::size_t localRequests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HTTPRequest request;
        request.method = "GET";
        request.url = c.url;
        const HTTPSession::Outcome outcome = session.perform(request, {});
        const auto* response = std::get_if<HTTPResponse>(&outcome);
        if (c.reachesLocal) {
            ASSERT_NE(response, nullptr);
            EXPECT_EQ(response->status, 200);
            EXPECT_EQ(local.requestCount(), ++localRequests);
        } else {
            EXPECT_TRUE(!response || response->status == 403) << "an address off this machine was answered";
            EXPECT_EQ(local.requestCount(), localRequests);
        }
        EXPECT_EQ(trap.attempts(), c.trapped);
    }
}

} // namespace
} // namespace orvane::e2e
