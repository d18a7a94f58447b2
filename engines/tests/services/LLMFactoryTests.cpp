/*
 * Tests LLMFactory, which reports for each provider id whether it is ready (with a status text)
 * and builds provider objects, and AppleFoundationLLM, which wraps a SystemLanguageModel.
 * FakeSystemModel lets a test fix the model's availability, its support for the ru_RU locale and
 * its answer, and it records the arguments of the last respond call. Readiness of keyed providers
 * follows KeychainStore, including its demo mode, while building a provider reads nothing from the
 * keychain. The on-device provider exists only when a system model is handed to the factory.
 * AppleFoundationLLM turns a context overflow into an empty truncated result and other failures
 * into engineUnavailable.
 */
#include "engines/services/LLMFactory.h"

#include "core/common/OrvaneError.h"
#include "core/services/LLMCatalog.h"
#include "engines/services/AppleFoundationLLM.h"
#include "engines/services/KeychainStore.h"
#include "platform/fake/MemorySecretStore.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// A system model whose availability and answers the test sets.
struct FakeSystemModel final : SystemLanguageModel {
    // The defaults give a fully available model that supports ru_RU and answers a fixed text.
    Availability state = Availability::available;
    bool russian = true;
    std::function<std::string()> answer = [] { return std::string("ответ"); };
    // These fields are mutable because respond is const yet must record what it was called with.
    mutable std::string lastInstructions;
    mutable std::string lastPrompt;
    mutable double lastTemperature = 0;
    mutable int lastMaxTokens = 0;

    Availability availability() const override { return state; }
    // Only the exact locale ru_RU counts, and only while russian is true.
    bool supportsLocale(std::string_view locale) const override { return russian && locale == "ru_RU"; }
    std::string respond(const std::string& instructions, const std::string& prompt, double temperature,
        int maxResponseTokens, std::stop_token) const override
    {
        lastInstructions = instructions;
        lastPrompt = prompt;
        lastTemperature = temperature;
        lastMaxTokens = maxResponseTokens;
        // Calling the answer function lets a test make respond throw instead of returning.
        return answer();
    }
};

class LLMFactoryTest : public ::testing::Test {
protected:
    MemorySecretStore keyring;
    KeychainStore keys{keyring};
    // Built from keys alone, so this factory has no system model; tests that need one construct
    // their own LLMFactory.
    LLMFactory factory{keys};
};

TEST_F(LLMFactoryTest, LocalServersAreReadyWithTheCatalogNote)
{
    for (const auto* id : {"ollama", "lmstudio"}) {
        // Local servers need no key: they are ready, with the note text taken from the catalog
        // entry for the id.
        EXPECT_EQ(factory.readiness(id), (LLMReadiness{true, LLMCatalog::info(id)->note})) << id;
        const auto provider = factory.provider(id);
        ASSERT_NE(provider, nullptr) << id;
        EXPECT_EQ(provider->id(), id);
    }
}

TEST_F(LLMFactoryTest, KeyedProviderReadinessFollowsTheKeychain)
{
    // Readiness goes from not ready to ready after set, back to not ready in demo mode, and stays
    // not ready after remove.
    EXPECT_EQ(factory.readiness("anthropic"), (LLMReadiness{false, "Нужен API-ключ"}));
    ASSERT_TRUE(keys.set("sk-ant", "anthropic"));
    EXPECT_EQ(factory.readiness("anthropic"), (LLMReadiness{true, "Ключ сохранён"}));
    keys.setDemo(true);
    EXPECT_EQ(factory.readiness("anthropic"), (LLMReadiness{false, "Нужен API-ключ"}));
    keys.setDemo(false);
    keys.remove("anthropic");
    EXPECT_EQ(factory.readiness("anthropic"), (LLMReadiness{false, "Нужен API-ключ"}));
}

TEST_F(LLMFactoryTest, ProviderIsBuiltWithoutLookingAtTheKeychain)
{
    // The baseline is taken before provider(), so any read while building would show as a
    // difference; contains must not have been called at all.
    const int reads = keyring.readCalls();
    const auto provider = factory.provider("openai");
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->id(), "openai");
    EXPECT_EQ(keyring.readCalls(), reads);
    EXPECT_EQ(keyring.containsCalls(), 0);
}

TEST_F(LLMFactoryTest, UnknownProvider)
{
    EXPECT_EQ(factory.provider("nonsense"), nullptr);
    EXPECT_EQ(factory.readiness("nonsense"), (LLMReadiness{false, "Неизвестный провайдер"}));
}

TEST_F(LLMFactoryTest, WithoutASystemModelTheOnDeviceProviderIsAbsent)
{
    // Without a system model, provider() gives nullptr for this id and readiness explains why.
    EXPECT_EQ(factory.provider("apple.foundation"), nullptr);
    EXPECT_EQ(factory.readiness("apple.foundation"), (LLMReadiness{false, "На Linux встроенной языковой модели нет — выбери другую"}));
}

TEST_F(LLMFactoryTest, SystemModelReadinessTable)
{
    using A = SystemLanguageModel::Availability;
    // Each row pairs an availability state and Russian support with the expected readiness; only
    // the available state is ready, and its text depends on Russian support.
    struct Case {
        A state;
        bool russian;
        LLMReadiness expected;
    };
    const std::vector<Case> cases = {
        {A::available, true, {true, "Доступна, русский поддерживается"}},
        {A::available, false, {true, "Доступна, но русский не поддерживается"}},
        {A::deviceNotEligible, true, {false, "Этот компьютер не поддерживает встроенную модель системы"}},
        {A::intelligenceNotEnabled, true, {false, "Включи встроенную модель в настройках системы"}},
        {A::modelNotReady, true, {false, "Встроенная модель системы ещё загружается"}},
        {A::otherwise, true, {false, "Недоступна"}},
    };
    for (const auto& c : cases) {
        auto model = std::make_shared<FakeSystemModel>();
        model->state = c.state;
        model->russian = c.russian;
        // A factory per case with its own model; the provider is built even for states that are
        // not ready.
        LLMFactory withModel(keys, model);
        EXPECT_EQ(withModel.readiness("apple.foundation"), c.expected) << c.expected.text;
        const auto provider = withModel.provider("apple.foundation");
        ASSERT_NE(provider, nullptr);
        EXPECT_EQ(provider->id(), "apple.foundation");
    }
}

TEST(AppleFoundationLLM, CompletesWithTheSystemTextAsInstructions)
{
    auto model = std::make_shared<FakeSystemModel>();
    AppleFoundationLLM llm(model);
    // The system text becomes the instructions and the user text the prompt, and the token limit
    // 321 passes through unchanged; none of the arguments is 0.2, so the temperature comes from
    // AppleFoundationLLM itself.
    EXPECT_EQ(llm.complete("будь краток", "текст", "system", 321), (LLMResult{"ответ", false}));
    EXPECT_EQ(model->lastInstructions, "будь краток");
    EXPECT_EQ(model->lastPrompt, "текст");
    EXPECT_DOUBLE_EQ(model->lastTemperature, 0.2);
    EXPECT_EQ(model->lastMaxTokens, 321);
}

TEST(AppleFoundationLLM, ContextWindowOverflowIsAnEmptyTruncatedAnswer)
{
    auto model = std::make_shared<FakeSystemModel>();
    // A GenerationError with true as its first argument marks a context overflow; complete turns
    // it into an empty text with the truncation flag set instead of throwing.
    model->answer = []() -> std::string { throw SystemLanguageModel::GenerationError(true, "too long"); };
    EXPECT_EQ(AppleFoundationLLM(model).complete("s", "u", "m", 10), (LLMResult{"", true}));
}

TEST(AppleFoundationLLM, FailuresBecomeEngineUnavailable)
{
    auto model = std::make_shared<FakeSystemModel>();
    // With intelligence not enabled, complete throws engineUnavailable with a fixed message.
    model->state = SystemLanguageModel::Availability::intelligenceNotEnabled;
    try {
        AppleFoundationLLM(model).complete("s", "u", "m", 10);
        ADD_FAILURE();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e, OrvaneError::engineUnavailable("Встроенная модель системы недоступна"));
    }

    model->state = SystemLanguageModel::Availability::available;
    // A GenerationError with false is a failure of another kind; its text appears in parentheses
    // in the engineUnavailable message.
    model->answer = []() -> std::string { throw SystemLanguageModel::GenerationError(false, "guardrail"); };
    try {
        AppleFoundationLLM(model).complete("s", "u", "m", 10);
        ADD_FAILURE();
    } catch (const OrvaneError& e) {
        EXPECT_EQ(e, OrvaneError::engineUnavailable("Встроенная модель системы не ответила (guardrail)."));
    }

    // An OrvaneError thrown by the model, here a cancellation, is not rewrapped as
    // engineUnavailable.
    model->answer = []() -> std::string { throw OrvaneError::cancelled(); };
    EXPECT_THROW(AppleFoundationLLM(model).complete("s", "u", "m", 10), OrvaneError) << "passed on unchanged";
}

} // namespace
} // namespace orvane
