/*
 * Tests ModelListCache, which fetches each provider's model list on a worker and posts the outcome
 * through a main-thread dispatcher. It keeps loading, reachable, error and list state per provider
 * id and stores the lists in DefaultsStore. ScriptedFetcher stands in for the network: each fetch
 * call is recorded and then blocks until the test supplies an answer or the stop token fires, so
 * tests control exactly when results arrive. settle() pumps the ManualMainThreadDispatcher once
 * something is queued, which is how outcomes reach the cache's state. The last test runs the real
 * fetch against a loopback HTTP server.
 */
#include "engines/services/ModelListCache.h"

#include "core/common/DefaultsStore.h"
#include "core/common/MainThreadDispatcher.h"
#include "core/common/OrvaneError.h"
#include "core/queries/CoreTexts.h"
#include "core/tests/support/LoopbackServer.h"
#include "engines/services/KeychainStore.h"
#include "platform/fake/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Models = std::vector<std::string>;

// A fetcher whose calls the test sees and answers one by one.
class ScriptedFetcher {
public:
    // What the cache handed to one fetch: the list spec, the access data and the key it resolved,
    // if any.
    struct Call {
        ModelListSpec spec;
        std::optional<APIAccess> access;
        std::optional<std::string> key;
    };
    using Answer = std::function<Models()>;

    ModelListCache::Fetcher fetcher()
    {
        // Runs on the cache's worker thread, so every shared member is touched under mutex_.
        return [this](const ModelListSpec& spec, const std::optional<APIAccess>& access,
                   const std::optional<std::string>& key, std::stop_token stop) {
            std::unique_lock lock(mutex_);
            calls_.push_back({spec, access, key});
            // Wakes waitForCalls before blocking, so the test sees the call even though no answer
            // exists yet.
            changed_.notify_all();
            // The stop_token overload of wait returns when the predicate holds or a stop is
            // requested; on a stop with no answer queued the fetch throws cancelled, which is how
            // destroying the cache ends a waiting fetch.
            changed_.wait(lock, stop, [&] { return !answers_.empty(); });
            if (answers_.empty()) {
                throw OrvaneError::cancelled();
            }
            // Answers are used in the order they were queued, one per call, and each runs after
            // unlocking, so a throwing answer does not leave the mutex held.
            auto answer = answers_.front();
            answers_.pop_front();
            lock.unlock();
            return answer();
        };
    }

    void answer(Answer answer)
    {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
        changed_.notify_all();
    }

    std::vector<Call> calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // Gives up after 5 seconds and returns false, so a missing call fails the test instead of
    // hanging it.
    bool waitForCalls(size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return calls_.size() >= count; });
    }

    ~ScriptedFetcher()
    {
        std::lock_guard lock(mutex_);
        // Wakes any thread still waiting on changed_ as the fetcher goes away.
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    // condition_variable_any is used because the wait overload taking a stop_token belongs to it.
    std::condition_variable_any changed_;
    std::vector<Call> calls_;
    std::deque<Answer> answers_;
};

const ModelListSpec spec{"https://api.example.test/v1/models", "data", "id", {}, {}};

class ModelListCacheTest : public ::testing::Test {
protected:
    // Runs the main thread's queue until the worker's outcome has arrived.
    void settle()
    {
        // Waits at most 60 seconds for anything to be queued, then runs whatever is pending, even
        // if nothing came.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (main.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        main.runPending();
    }

    std::unique_ptr<ModelListCache> makeCache()
    {
        auto cache = std::make_unique<ModelListCache>(defaults, keys, main, fetcher.fetcher());
        // changes counts onChange calls and is checked against the number of state changes each
        // test expects.
        cache->setOnChange([this] { ++changes; });
        return cache;
    }

    DefaultsStore defaults;
    MemorySecretStore keyring;
    KeychainStore keys{keyring};
    ManualMainThreadDispatcher main;
    ScriptedFetcher fetcher;
    int changes = 0;
};

TEST(ModelListCacheOptions, RecommendedThenFetchedThenCurrent)
{
    DefaultsStore defaults;
    // Seeds a stored list for openai only, so the groq rows cover an id with no cached list.
    defaults.set(ModelListCache::defaultsKey, json::parse(R"({"openai": ["b", "c"]})"));
    MemorySecretStore keyring;
    KeychainStore keys(keyring);
    ManualMainThreadDispatcher main;
    ModelListCache cache(defaults, keys, main, [](auto&&...) { return Models{}; });
    struct Case {
        std::string id;
        Models recommended;
        std::string current;
        Models expected;
    };
    // The order is recommended, then cached names not already present, then current if still
    // absent: a,b plus cached b,c gives a,b,c, and current d is appended to make a,b,c,d.
    const std::vector<Case> cases = {
        {"openai", {"a", "b"}, "d", {"a", "b", "c", "d"}},
        {"openai", {"a", "b"}, "c", {"a", "b", "c"}},
        {"openai", {"a", "b"}, "", {"a", "b", "c"}},
        {"openai", {"a", "a"}, "", {"a", "a", "b", "c"}}, // duplicates among the recommended stay
        {"groq", {"a", "b"}, "z", {"a", "b", "z"}},       // no cached list
        {"groq", {"a", "b"}, "b", {"a", "b"}},
        {"groq", {}, "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cache.options(c.id, c.recommended, c.current), c.expected) << c.id << " / " << c.current;
    }
}

TEST_F(ModelListCacheTest, SuccessfulFetchIsListedReachableAndStored)
{
    ASSERT_TRUE(keys.set("sk", "openai"));
    auto cache = makeCache();
    int observed = 0;
    const auto observer = cache->addObserver([&] { ++observed; });
    // refresh marks the id loading at once, on the calling thread, and notifies both the handler
    // and observers before any fetch answer exists.
    cache->refresh("openai", spec, APIAccess::openAI());
    EXPECT_EQ(cache->loading(), std::set<std::string>{"openai"});
    EXPECT_EQ(observed, 1) << "observers hear of the change as the handler does";
    cache->removeObserver(observer);
    ASSERT_TRUE(fetcher.waitForCalls(1));
    // The key stored for the account is read before the fetch and handed to it.
    EXPECT_EQ(fetcher.calls()[0].key, "sk");
    EXPECT_EQ(fetcher.calls()[0].spec, spec);

    fetcher.answer([] { return Models{"gpt-x", "gpt-y"}; });
    settle();
    EXPECT_TRUE(cache->loading().empty());
    EXPECT_EQ(cache->reachable(), std::set<std::string>{"openai"});
    EXPECT_EQ(cache->lists().at("openai"), (Models{"gpt-x", "gpt-y"}));
    EXPECT_EQ(defaults.value(ModelListCache::defaultsKey), json::parse(R"({"openai": ["gpt-x", "gpt-y"]})"));
    EXPECT_EQ(changes, 2) << "once when loading starts, once with the outcome";
}

TEST_F(ModelListCacheTest, SecondRefreshWhileOneRunsStartsNoFetch)
{
    ASSERT_TRUE(keys.set("sk", "openai"));
    auto cache = makeCache();
    cache->refresh("openai", spec, APIAccess::openAI());
    // A second refresh for the same id while its fetch is pending is ignored, so only one call
    // reaches the fetcher.
    cache->refresh("openai", spec, APIAccess::openAI());
    ASSERT_TRUE(fetcher.waitForCalls(1));
    fetcher.answer([] { return Models{"m"}; });
    settle();
    EXPECT_EQ(fetcher.calls().size(), 1u);
    // Another provider runs side by side.
    cache->refresh("openai", spec, APIAccess::openAI());
    // Three calls in total: a new refresh for openai after the first one finished, plus one for
    // ollama, both loading at the same time.
    cache->refresh("ollama", spec, std::nullopt);
    ASSERT_TRUE(fetcher.waitForCalls(3));
    EXPECT_EQ(cache->loading(), (std::set<std::string>{"ollama", "openai"}));
}

TEST_F(ModelListCacheTest, ServiceOnThisMachineGetsThePlaceholderKeyNotTheStoredOne)
{
    ASSERT_TRUE(keys.set("real-key", APIAccess::lmStudio().keyAccount));
    const int reads = keyring.readCalls();
    auto cache = makeCache();
    // lmStudio access counts as a service on this machine, so the cache passes the fixed key local
    // and never reads the keychain, even though a real key is stored.
    ASSERT_TRUE(APIAccess::lmStudio().isOnThisMac());
    cache->refresh("lmstudio", spec, APIAccess::lmStudio());
    ASSERT_TRUE(fetcher.waitForCalls(1));
    EXPECT_EQ(fetcher.calls()[0].key, "local");
    EXPECT_EQ(keyring.readCalls(), reads) << "the keychain is not read";
}

TEST_F(ModelListCacheTest, ProviderWithoutAccessDataIsFetchedWithoutAKey)
{
    auto cache = makeCache();
    // With no access data, no key is looked up, and nullopt is passed for both the access and the
    // key.
    cache->refresh("ollama", spec, std::nullopt);
    ASSERT_TRUE(fetcher.waitForCalls(1));
    EXPECT_EQ(fetcher.calls()[0].key, std::nullopt);
    EXPECT_EQ(fetcher.calls()[0].access, std::nullopt);
}

TEST_F(ModelListCacheTest, MissingKeyIsAnErrorWithoutARequest)
{
    // Both a missing key and a key hidden by demo mode record the same error synchronously, with
    // nothing loading and no fetch; the key set in the second pass stays for the rest of the loop.
    for (bool demo : {false, true}) {
        if (demo) {
            ASSERT_TRUE(keys.set("sk", "anthropic"));
            keys.setDemo(true);
        }
        auto cache = makeCache();
        cache->refresh("anthropic", spec, APIAccess::anthropic());
        EXPECT_EQ(cache->errors().at("anthropic"), "Сначала добавь ключ") << demo;
        EXPECT_TRUE(cache->loading().empty());
        EXPECT_TRUE(cache->reachable().empty());
        EXPECT_TRUE(cache->lists().empty());
    }
    EXPECT_TRUE(fetcher.calls().empty());
}

TEST_F(ModelListCacheTest, FailureKeepsTheOldListAndLeavesReachable)
{
    auto cache = makeCache();
    cache->refresh("ollama", spec, std::nullopt);
    // Queuing the answer before the call arrives is fine: the fetch takes any queued answer
    // without waiting.
    fetcher.answer([] { return Models{"qwen3:8b"}; });
    ASSERT_TRUE(fetcher.waitForCalls(1));
    settle();
    ASSERT_EQ(cache->reachable(), std::set<std::string>{"ollama"});

    cache->refresh("ollama", spec, std::nullopt);
    // No error is shown while the second fetch is still pending.
    EXPECT_FALSE(cache->errors().contains("ollama"));
    const auto error = OrvaneError::serviceNotRunning("Ollama");
    fetcher.answer([error]() -> Models { throw error; });
    ASSERT_TRUE(fetcher.waitForCalls(2));
    settle();
    // The error text is CoreTexts' description of the thrown error; the id leaves reachable, while
    // the list and the stored value from the earlier success are kept.
    EXPECT_EQ(cache->errors().at("ollama"), CoreTexts::errorDescription(error));
    EXPECT_TRUE(cache->reachable().empty());
    EXPECT_TRUE(cache->loading().empty());
    EXPECT_EQ(cache->options("ollama", {}, ""), Models{"qwen3:8b"});
    EXPECT_EQ(defaults.value(ModelListCache::defaultsKey), json::parse(R"({"ollama": ["qwen3:8b"]})"));

    // A later success with an empty list replaces the old one.
    cache->refresh("ollama", spec, std::nullopt);
    fetcher.answer([] { return Models{}; });
    ASSERT_TRUE(fetcher.waitForCalls(3));
    settle();
    // An empty list counts as a success: it replaces the old list and clears the error.
    EXPECT_EQ(cache->lists().at("ollama"), Models{});
    EXPECT_FALSE(cache->errors().contains("ollama"));
}

TEST_F(ModelListCacheTest, StoredListsComeBackAfterARestartButErrorsAndReachableDoNot)
{
    {
        auto cache = makeCache();
        cache->refresh("ollama", spec, std::nullopt);
        fetcher.answer([] { return Models{"a"}; });
        ASSERT_TRUE(fetcher.waitForCalls(1));
        settle();
        cache->refresh("anthropic", spec, APIAccess::anthropic()); // no key: an error
        ASSERT_FALSE(cache->errors().empty());
    }
    // A new cache on the same defaults reloads only the lists, because errors and reachability are
    // held in memory.
    auto restarted = makeCache();
    EXPECT_EQ(restarted->lists().at("ollama"), Models{"a"});
    EXPECT_TRUE(restarted->errors().empty());
    EXPECT_TRUE(restarted->reachable().empty());
}

TEST_F(ModelListCacheTest, StoredDataThatIsNotAnObjectOfStringArraysIsIgnoredAndKept)
{
    // Each value breaks the expected shape in one way: an array, a string value, a non-string
    // element, one bad entry beside a good one, and a bare string. One bad entry is enough to load
    // no lists at all.
    for (const auto* stored : {R"([1, 2])", R"({"a": "b"})", R"({"a": [1]})", R"({"a": ["x"], "b": 2})", R"("text")"}) {
        defaults.set(ModelListCache::defaultsKey, json::parse(stored));
        auto cache = makeCache();
        EXPECT_TRUE(cache->lists().empty()) << stored;
        EXPECT_EQ(defaults.value(ModelListCache::defaultsKey), json::parse(stored)) << "left as it is";
    }
}

TEST_F(ModelListCacheTest, DestroyingTheCacheStopsARunningFetch)
{
    auto cache = makeCache();
    cache->refresh("ollama", spec, std::nullopt);
    ASSERT_TRUE(fetcher.waitForCalls(1));
    cache.reset(); // the fetch is stopped and its worker joined; nothing is posted
    // Zero tasks run shows the stopped fetch posted no outcome to the main queue.
    EXPECT_EQ(main.runPending(), 0);
}

// The real fetch: ServiceAccess over the shared HTTP session against a
// loopback server playing a service on this machine.
TEST(ModelListCacheLoopback, FetchesFiltersAndStoresTheServersList)
{
    test::LoopbackServer server;
    test::CannedReply listing;
    listing.body = R"({"data": [{"id": "zeta"}, {"id": "alpha"}, {"id": "whisper-1"}]})";
    server.reply(listing);
    APIAccess access = APIAccess::lmStudio();
    // The base URL points the access data at the loopback server, while the list spec below
    // carries its own full URL.
    access.baseURL = server.baseURL() + "/v1";
    // The last field, {"whisper"}, keeps whisper-1 out of the result, and the remaining names come
    // back sorted: zeta, alpha becomes alpha, zeta.
    const ModelListSpec list{server.url("/v1/models"), "data", "id", {}, {"whisper"}};

    DefaultsStore defaults;
    MemorySecretStore keyring;
    KeychainStore keys(keyring);
    ManualMainThreadDispatcher main;
    // With no fetcher argument the cache uses its real fetch.
    ModelListCache cache(defaults, keys, main);
    cache.refresh("lmstudio", list, access);
    ASSERT_TRUE(server.waitForRequests(1));
    // One 60-second deadline covers both waits; each loop pumps the main queue until the id stops
    // loading.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (cache.loading().contains("lmstudio") && std::chrono::steady_clock::now() < deadline) {
        main.runPending();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(cache.lists().at("lmstudio"), (Models{"alpha", "zeta"}));
    EXPECT_EQ(cache.reachable(), std::set<std::string>{"lmstudio"});
    const auto request = server.lastRequest();
    EXPECT_EQ(request.path, "/v1/models");
    // The placeholder key local is sent in the access's auth header, after its prefix.
    EXPECT_EQ(request.header(access.authHeader), access.authPrefix + "local");

    // A server that stops answering properly: the error shows, the list stays.
    test::CannedReply failure;
    failure.status = 500;
    failure.body = R"({"error": {"message": "down"}})";
    server.reply(failure);
    cache.refresh("lmstudio", list, access);
    ASSERT_TRUE(server.waitForRequests(2));
    while (cache.loading().contains("lmstudio") && std::chrono::steady_clock::now() < deadline) {
        main.runPending();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(cache.errors().contains("lmstudio"));
    EXPECT_EQ(cache.lists().at("lmstudio"), (Models{"alpha", "zeta"}));
}

} // namespace
} // namespace orvane
