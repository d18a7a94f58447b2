/*
 * Tests APIKeyFieldModel, the settings field for one service's API key, over the keyring,
 * validator and UI scheduler of ModelsFixture. Fields share a KeyChecks object, which stores and
 * removes keys, sends checks to the fake validator, and calls an invalidation callback, counted
 * here, after a save or removal reaches the keyring. The field turns each action into a result
 * line and a success flag. The tests call the validator's stored done callbacks by hand and in any
 * order, to show that only the newest action on an account decides the line.
 */
#include "app/settings/models/APIKeyFieldModel.h"

#include <gtest/gtest.h>

#include "core/queries/CoreTexts.h"

#include "app/tests/settings/models/ModelsFixture.h"
#include "core/services/ServiceAccess.h"

namespace orvane::settings {
namespace {

class APIKeyFieldTest : public ::testing::Test, protected test::ModelsFixture {
protected:
    // Reads the secret straight from the fake keyring under the service name and account,
    // bypassing the field; gives nullopt when no entry exists.
    std::optional<std::string> stored(const std::string& account)
    {
        const auto items = keyring.items();
        const auto found = items.find({std::string(KeychainStore::service), account});
        return found == items.end() ? std::nullopt : std::optional(found->second.secret);
    }

    int invalidations = 0;
    // The last argument is the invalidation callback; it counts each time KeyChecks calls it.
    KeyChecks checks{keys, ui, validator, [this] { ++invalidations; }};
};

TEST_F(APIKeyFieldTest, WhatTheFieldOffersFollowsTheDraftAndTheStoredKey)
{
    struct Case {
        std::string draft;
        bool stored;
        QString placeholder;
        bool canSave;
    };
    // The placeholder depends only on whether a key is stored. Saving is allowed only for a draft
    // that is not blank after trimming, so whitespace alone cannot be saved.
    const std::vector<Case> cases{
        {"", false, "Вставь API-ключ", false},
        {"sk-1", false, "Вставь API-ключ", true},
        {"", true, "Ключ сохранён (••••)", false},
        {"sk-2", true, "Ключ сохранён (••••)", true},
        {" \n\t ", false, "Вставь API-ключ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draft + (c.stored ? " over a stored key" : ""));
        // Each case starts with no stored key, since a key set in one case would otherwise carry
        // into the next.
        keys.remove("groq");
        if (c.stored) {
            ASSERT_TRUE(keys.set("stored", "groq"));
        }
        APIKeyFieldModel field(checks, ui, "groq", "https://console.groq.com/keys");
        field.setDraft(QString::fromStdString(c.draft));
        EXPECT_EQ(field.keyStored(), c.stored);
        EXPECT_EQ(field.placeholder(), c.placeholder);
        EXPECT_EQ(field.canSave(), c.canSave);
    }
}

TEST_F(APIKeyFieldTest, SavingStoresTheTrimmedKeyEmptiesTheDraftAndSaysSoInGreen)
{
    APIKeyFieldModel field(checks, ui, "groq", {});
    int changes = 0;
    QObject::connect(&field, &APIKeyFieldModel::changed, [&] { ++changes; });
    // The leading spaces and the trailing newline are trimmed before storing, so the keyring gets
    // gsk-123.
    field.setDraft("  gsk-123\n");
    field.submit();
    EXPECT_EQ(stored("groq"), "gsk-123");
    EXPECT_EQ(field.draft(), "");
    EXPECT_TRUE(field.keyStored());
    EXPECT_EQ(field.placeholder(), "Ключ сохранён (••••)");
    EXPECT_EQ(field.result(), "Сохранено");
    EXPECT_TRUE(field.resultIsSuccess());
    EXPECT_EQ(invalidations, 1);
    EXPECT_GT(changes, 0);
}

TEST_F(APIKeyFieldTest, ReturnOnABlankDraftDoesNothing)
{
    APIKeyFieldModel field(checks, ui, "groq", {});
    field.setDraft("   ");
    // submit on a blank draft writes nothing, leaves the line empty and does not invalidate,
    // unlike a save that the keyring refuses.
    field.submit();
    EXPECT_EQ(keyring.writeCalls(), 0);
    EXPECT_EQ(field.result(), "");
    EXPECT_EQ(invalidations, 0);
}

TEST_F(APIKeyFieldTest, ARefusedSaveKeepsTheDraftAndStillInvalidates)
{
    APIKeyFieldModel field(checks, ui, "groq", {});
    field.setDraft("gsk");
    // The fake keyring now refuses writes; the draft stays as typed, and invalidation still runs
    // once.
    keyring.setUnavailable("locked");
    field.save();
    EXPECT_EQ(field.draft(), "gsk");
    EXPECT_EQ(field.result(), "Не удалось сохранить ключ в связку ключей");
    EXPECT_FALSE(field.resultIsSuccess());
    EXPECT_EQ(invalidations, 1);
}

TEST_F(APIKeyFieldTest, AnEngineAndAProviderOfOneAccountShareKeyDraftAndLine)
{
    // Both ids resolve to one key account, so two fields on it share the draft, the stored key and
    // the result line, and a save through one emits changed on the other.
    ASSERT_EQ(ServiceAccess::access("cloud.openai")->keyAccount, ServiceAccess::access("openai")->keyAccount);
    APIKeyFieldModel engine(checks, ui, "cloud.openai", {});
    APIKeyFieldModel provider(checks, ui, "openai", {});
    int providerChanges = 0;
    QObject::connect(&provider, &APIKeyFieldModel::changed, [&] { ++providerChanges; });
    engine.setDraft("sk-shared");
    EXPECT_EQ(provider.draft(), "sk-shared");
    engine.save();
    EXPECT_TRUE(provider.keyStored());
    EXPECT_EQ(provider.result(), "Сохранено");
    EXPECT_GT(providerChanges, 0) << "the other field is told";
}

TEST_F(APIKeyFieldTest, AnIdWithoutAccessDataIsItsOwnAccountAndCannotBeChecked)
{
    // An id unknown to ServiceAccess uses itself as the account. Its key can still be saved, but a
    // check reports that checking is unavailable and sends no request.
    APIKeyFieldModel field(checks, ui, "ollama", {});
    EXPECT_EQ(field.keyAccount(), "ollama");
    field.setDraft("whatever");
    field.save();
    EXPECT_EQ(stored("ollama"), "whatever");
    field.check();
    EXPECT_EQ(field.result(), "Проверка для этого сервиса недоступна");
    EXPECT_TRUE(validator.checks.empty()) << "no request";
}

TEST_F(APIKeyFieldTest, CheckingWithoutAStoredKeySendsNothing)
{
    // A known service with no stored key gives the same unavailable line and sends nothing.
    APIKeyFieldModel field(checks, ui, "anthropic", {});
    field.check();
    EXPECT_EQ(field.result(), "Проверка для этого сервиса недоступна");
    EXPECT_TRUE(validator.checks.empty());
}

// A service that has no address to check keys at cannot vouch for a key:
// the line must not claim that it works.
TEST_F(APIKeyFieldTest, AServiceWithoutAValidationAddressIsNeverReportedWorking)
{
    // The fifth argument replaces the access lookup with one that always returns the lmStudio
    // access, which has no validation URL; the invalidation callback is left empty.
    KeyChecks unverifiable(keys, ui, validator, {}, [](std::string_view) {
        auto access = APIAccess::lmStudio();
        EXPECT_FALSE(access.validationURL);
        return std::optional(access);
    });
    APIKeyFieldModel field(unverifiable, ui, "lmstudio", {});
    field.setDraft("any");
    field.save();
    field.check();
    EXPECT_EQ(field.result(), "Проверка для этого сервиса недоступна");
    EXPECT_FALSE(field.resultIsSuccess());
    EXPECT_TRUE(validator.checks.empty());
}

TEST_F(APIKeyFieldTest, ACheckSaysCheckingThenWhatTheServiceAnswered)
{
    struct Case {
        std::optional<OrvaneError> answer;
        QString line;
        bool green;
    };
    // No error means the key works and the line is green. An error shows CoreTexts' description of
    // it, the sentence meant for the user, and is not green.
    const std::vector<Case> cases{
        {std::nullopt, "✓ Ключ работает", true},
        {OrvaneError::invalidAPIKey("Anthropic"), QString::fromStdString(CoreTexts::errorDescription(OrvaneError::invalidAPIKey("Anthropic"))),
            false},
        {OrvaneError::network("нет сети"), QString::fromStdString(CoreTexts::errorDescription(OrvaneError::network("нет сети"))), false},
    };
    ASSERT_TRUE(keys.set("sk-ant", "anthropic"));
    APIKeyFieldModel field(checks, ui, "anthropic", {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        validator.checks.clear();
        field.check();
        // While the answer is pending, the line reads Проверяю… and is not marked as success.
        EXPECT_EQ(field.result(), "Проверяю…");
        EXPECT_FALSE(field.resultIsSuccess()) << "checking is orange";
        // Exactly one request goes out, carrying the stored key and the service's access data.
        ASSERT_EQ(validator.checks.size(), 1u);
        EXPECT_EQ(validator.checks[0].key, "sk-ant");
        EXPECT_EQ(validator.checks[0].access, APIAccess::anthropic());
        // done delivers the service's answer; the field's line changes only when it is called.
        validator.checks[0].done(c.answer);
        EXPECT_EQ(field.result(), c.line);
        EXPECT_FALSE(field.result().contains("OrvaneError")) << "the user's sentence, not the log's";
        EXPECT_EQ(field.resultIsSuccess(), c.green);
    }
}

// Whatever happened to the account after a check began wins over the check's
// late answer.
TEST_F(APIKeyFieldTest, ALateCheckNeverOverwritesANewerLine)
{
    ASSERT_TRUE(keys.set("sk-old", "groq"));
    APIKeyFieldModel field(checks, ui, "groq", {});

    // A check is pending when a new key is saved. Its failing answer arrives afterwards and is
    // dropped, so the line stays Сохранено.
    field.check();
    field.setDraft("sk-new");
    field.save();
    validator.checks.back().done(OrvaneError::invalidAPIKey("Groq"));
    EXPECT_EQ(field.result(), "Сохранено") << "the old key's failure came after the save";

    // The same holds for a removal: the late success is dropped and the removal's line stays.
    field.check();
    field.remove();
    validator.checks.back().done(std::nullopt);
    EXPECT_EQ(field.result(), "Ключ удалён");

    ASSERT_TRUE(keys.set("sk", "groq"));
    // These two checks are entries 2 and 3 in the validator's list. The newer one answers first
    // with a rate limit, and the older one's later success is dropped because it is not the
    // newest.
    field.check();
    field.check();
    ASSERT_EQ(validator.checks.size(), 4u);
    validator.checks[3].done(OrvaneError::rateLimited("Groq"));
    validator.checks[2].done(std::nullopt);
    EXPECT_EQ(field.result(), QString::fromStdString(CoreTexts::errorDescription(OrvaneError::rateLimited("Groq"))))
        << "the newest check's answer stays";
}

TEST_F(APIKeyFieldTest, TheTrashSaysWhatTheKeyringAnswered)
{
    APIKeyFieldModel field(checks, ui, "groq", {});
    ASSERT_TRUE(keys.set("gsk", "groq"));
    field.setDraft("kept");
    // Removal is reported in the non-green style, clears the stored flag and leaves the draft as
    // it was; invalidation runs once.
    field.remove();
    EXPECT_EQ(field.result(), "Ключ удалён");
    EXPECT_FALSE(field.resultIsSuccess());
    EXPECT_FALSE(field.keyStored());
    EXPECT_EQ(field.draft(), "kept") << "the draft does not change";
    EXPECT_EQ(invalidations, 1);

    // A second removal finds nothing and says so instead of repeating Ключ удалён.
    field.remove();
    EXPECT_EQ(field.result(), "Ключа не было в связке ключей");

    ASSERT_TRUE(keys.set("gsk", "groq"));
    // With the keyring locked, the removal fails, and after unlocking the key is still there.
    keyring.setUnavailable("locked");
    field.remove();
    EXPECT_EQ(field.result(), "Не удалось удалить ключ из связки ключей");
    keyring.setUnavailable(std::nullopt);
    EXPECT_TRUE(field.keyStored());
}

TEST_F(APIKeyFieldTest, TheLinkIsOfferedOnlyForAValidWebAddress)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"https://console.groq.com/keys", "https://console.groq.com/keys"},
        {"", ""},
        {"not a url", ""},
        {"https://", ""},
        {"javascript:alert(1)", ""},
    };
    for (const auto& [given, shown] : cases) {
        APIKeyFieldModel field(checks, ui, "groq", given);
        EXPECT_EQ(field.keyURL(), shown) << given.toStdString();
    }
}

} // namespace
} // namespace orvane::settings
