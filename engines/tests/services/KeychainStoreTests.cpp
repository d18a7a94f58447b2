/*
 * Tests KeychainStore over an in-memory MemorySecretStore that counts its reads, writes and
 * presence checks, so each test sees both what the store answers and how often it touched the
 * keyring. The fixture's stored() helper reads the keyring directly under KeychainStore::service
 * and an account, bypassing the store's remembered answers and its demo mode. The tests pin down
 * several rules: keys are trimmed, blank keys are refused, a remembered has() answer is dropped by
 * set and remove, and get reads every time. Demo mode hides keys, and neither an unavailable
 * keyring nor a check overlapping a write is ever remembered.
 */
#include "engines/services/KeychainStore.h"

#include "platform/fake/MemorySecretStore.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

class KeychainStoreTest : public ::testing::Test {
protected:
    // Looks the account up in a copy of the keyring's items keyed by service and account, giving
    // nullopt when absent; this is the ground truth the store's own answers are compared with.
    std::optional<std::string> stored(const std::string& account)
    {
        const auto items = keyring.items();
        const auto found = items.find({std::string(KeychainStore::service), account});
        if (found == items.end()) {
            return std::nullopt;
        }
        return found->second.secret;
    }

    MemorySecretStore keyring;
    // Declared after keyring, so the keyring it refers to is built first and destroyed last.
    KeychainStore keys{keyring};
};

TEST_F(KeychainStoreTest, KeyIsStoredTrimmedUnderTheServiceAndAccount)
{
    // Leading spaces and tabs and the trailing newline, carriage return and space are all
    // stripped, so " \t sk-123\n\r " is stored as sk-123.
    EXPECT_TRUE(keys.set(" \t sk-123\n\r ", "openai"));
    EXPECT_EQ(stored("openai"), "sk-123");
    EXPECT_EQ(keys.get("openai"), "sk-123");
    EXPECT_EQ(keys.get("groq"), std::nullopt);
}

TEST_F(KeychainStoreTest, EmptyOrBlankKeyIsRefusedAndLeavesTheStoredKey)
{
    ASSERT_TRUE(keys.set("old", "openai"));
    // The write count is taken after the first set, so only the blank attempts below could raise
    // it.
    const int writes = keyring.writeCalls();
    for (const auto* blank : {"", "   ", "\n\t "}) {
        EXPECT_FALSE(keys.set(blank, "openai")) << '"' << blank << '"';
    }
    EXPECT_EQ(keyring.writeCalls(), writes) << "the keyring is not touched";
    EXPECT_EQ(keys.get("openai"), "old");
}

TEST_F(KeychainStoreTest, PresenceIsRememberedAndDroppedBySetAndRemove)
{
    // Two has() calls on an empty keyring reach contains only once, so the first false is
    // remembered.
    EXPECT_FALSE(keys.has("groq"));
    EXPECT_FALSE(keys.has("groq"));
    EXPECT_EQ(keyring.containsCalls(), 1) << "the second answer comes from memory";

    ASSERT_TRUE(keys.set("gsk", "groq"));
    EXPECT_TRUE(keys.has("groq")) << "set dropped the remembered false";
    // The count rising to 2 shows the has() after set asked the keyring again instead of reusing a
    // remembered answer.
    EXPECT_EQ(keyring.containsCalls(), 2);

    keys.remove("groq");
    EXPECT_FALSE(keys.has("groq"));
    EXPECT_EQ(stored("groq"), std::nullopt);
}

TEST_F(KeychainStoreTest, RemovingAMissingKeyDoesNothingVisible)
{
    keys.remove("deepgram");
    EXPECT_FALSE(keys.has("deepgram"));
    EXPECT_TRUE(keyring.items().empty());
}

TEST_F(KeychainStoreTest, RemovalSaysWhatTheKeyringAnswered)
{
    ASSERT_TRUE(keys.set("sk", "openai"));
    // remove reports one of three outcomes: removed when a key was there, notStored when nothing
    // was, and refused when the keyring would not answer.
    EXPECT_EQ(keys.remove("openai"), KeychainStore::Removal::removed);
    EXPECT_EQ(stored("openai"), std::nullopt);
    EXPECT_EQ(keys.remove("openai"), KeychainStore::Removal::notStored);

    ASSERT_TRUE(keys.set("gsk", "groq"));
    // The fake keyring stays unavailable with this message until setUnavailable(nullopt) below.
    keyring.setUnavailable("The keyring is locked");
    EXPECT_EQ(keys.remove("groq"), KeychainStore::Removal::refused);
    keyring.setUnavailable(std::nullopt);
    EXPECT_EQ(stored("groq"), "gsk") << "a refused removal leaves the key";
}

TEST_F(KeychainStoreTest, SettingAgainReplacesTheKey)
{
    ASSERT_TRUE(keys.set("first", "anthropic"));
    ASSERT_TRUE(keys.set("second", "anthropic"));
    EXPECT_EQ(keys.get("anthropic"), "second");
    // One item after two sets shows the second write replaced the first under the same service and
    // account instead of adding another.
    EXPECT_EQ(keyring.items().size(), 1u);
}

TEST_F(KeychainStoreTest, DemoHidesEveryKeyWhileSetStillWrites)
{
    ASSERT_TRUE(keys.set("sk", "openai"));
    // In demo mode has and get report no key for any account, yet set still reaches the keyring,
    // as stored() shows.
    keys.setDemo(true);
    EXPECT_FALSE(keys.has("openai"));
    EXPECT_EQ(keys.get("openai"), std::nullopt);
    EXPECT_TRUE(keys.set("gsk", "groq"));
    EXPECT_EQ(stored("groq"), "gsk");
    EXPECT_FALSE(keys.has("groq"));
    keys.setDemo(false);
    EXPECT_TRUE(keys.has("openai"));
}

TEST_F(KeychainStoreTest, GetReadsTheKeyringEveryTime)
{
    ASSERT_TRUE(keys.set("sk", "openai"));
    // Two gets give two keyring reads: secrets are not cached the way presence answers are.
    keys.get("openai");
    keys.get("openai");
    EXPECT_EQ(keyring.readCalls(), 2);
    // keyProvider yields a callable whose call returns the current key, here sk.
    EXPECT_EQ(keys.keyProvider("openai")(), "sk");
}

// A keyring that is locked or not running yet is no answer: it must not be
// remembered as "no key" for the rest of the run.
TEST_F(KeychainStoreTest, UnavailableKeyringIsNotRememberedAsNoKey)
{
    ASSERT_TRUE(keys.set("sk", "openai"));
    keyring.setUnavailable("The Secret Service is not running");
    // While the keyring is unavailable, has and get answer as if no key were stored.
    EXPECT_FALSE(keys.has("openai"));
    EXPECT_EQ(keys.get("openai"), std::nullopt);
    EXPECT_FALSE(keys.set("other", "openai")) << "a refused write answers false";

    keyring.setUnavailable(std::nullopt);
    EXPECT_TRUE(keys.has("openai")) << "asked again once the keyring answers";
    EXPECT_EQ(keys.get("openai"), "sk");
}

// A presence check that began before a set must not store its stale answer
// after the set.
TEST_F(KeychainStoreTest, PresenceCheckOverlappingASetKeepsNothingStale)
{
    bool once = true;
    // The hook runs inside the keyring's contains call, so the set below happens after has() has
    // started its check but before it gets the answer.
    keyring.setContainsHook([&] {
        if (once) {
            once = false;
            ASSERT_TRUE(keys.set("sk", "openai")); // lands while the check is under way
        }
    });
    EXPECT_FALSE(keys.has("openai")) << "the overlapped check answers what it saw";
    // The second has() must ask the keyring again; a remembered false from the first check would
    // hide the key set in the meantime.
    EXPECT_TRUE(keys.has("openai")) << "but did not remember it";
}

TEST_F(KeychainStoreTest, PresenceCheckOverlappingARemoveKeepsNothingStale)
{
    ASSERT_TRUE(keys.set("sk", "openai"));
    bool once = true;
    // Mirror case: the remove lands inside the first check, which still answers true, and the
    // second check must then see the key gone.
    keyring.setContainsHook([&] {
        if (once) {
            once = false;
            keys.remove("openai");
        }
    });
    EXPECT_TRUE(keys.has("openai"));
    EXPECT_FALSE(keys.has("openai"));
}

} // namespace
} // namespace orvane
