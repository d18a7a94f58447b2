/*
 * Checks ModelRules, which maps a provider and model name to the rules the clients apply: for
 * language models a token field name, an optional temperature, an optional effort and a minimum
 * token count, and for speech models two flags. Providers and engines must match exactly and
 * models by case-sensitive prefix; anything unmatched gets a default. The trailing number on each
 * case names the row it is expected to hit.
 */
#include <gtest/gtest.h>

#include "core/services/ModelRules.h"

using namespace orvane;

namespace {

// Fields in order: token field, temperature, effort, minimum tokens; classic is also what the
// look-up returns for an unknown provider.
const LLMRequestRules classic{"max_tokens", 0.2, std::nullopt, 0};
const LLMRequestRules anthropicCatchAll{"max_tokens", std::nullopt, "low", 4096};
const LLMRequestRules openAIReasoning{"max_completion_tokens", std::nullopt, "low", 2048};

struct LLMCase {
    std::string provider;
    std::string model;
    LLMRequestRules expected;
};

} // namespace

TEST(ModelRules, EveryLanguageModelRowAnswersForItsPrefix)
{
    // claude-haiku-4-5 and the older claude names stay classic while other claude names, even an
    // empty one, reach the catch-all; gpt-6 and gpt-6-luna get effort none with no minimum,
    // gpt-6.1 and gpt-6-astra-mini the reasoning rules; "Anthropic" and "OpenAI" miss because the
    // provider must match exactly, and "O3" misses the o row and lands on row 14.
    const std::vector<LLMCase> cases = {
        {"anthropic", "claude-3-5-haiku-latest", classic},                                            // 1
        {"anthropic", "claude-haiku-4-5", classic},                                                   // 2
        {"anthropic", "claude-sonnet-4-5", classic},                                                  // 3
        {"anthropic", "claude-sonnet-4-5-20250929", classic},                                         // 3, dated
        {"anthropic", "claude-sonnet-4-0", classic},                                                  // 4
        {"anthropic", "claude-opus-4-1-20250805", classic},                                           // 5
        {"anthropic", "claude-opus-4-0", classic},                                                    // 6
        {"anthropic", "claude-haiku-5-5", anthropicCatchAll},                                         // 7
        {"anthropic", "claude-sonnet-5-5", anthropicCatchAll},                                        // 7
        {"anthropic", "", anthropicCatchAll},                                                         // 7
        {"openai", "gpt-6-astra-mini", openAIReasoning},                                              // 8
        {"openai", "gpt-6.1", openAIReasoning},                                                       // 9
        {"openai", "gpt-6-luna", {"max_completion_tokens", std::nullopt, "none", 0}},                 // 10
        {"openai", "gpt-6", {"max_completion_tokens", std::nullopt, "none", 0}},                      // 10
        {"openai", "gpt-5-mini", openAIReasoning},                                                    // 11
        {"openai", "o3", openAIReasoning},                                                            // 12
        {"openai", "omni-anything", openAIReasoning},                                                 // 12
        {"openai", "gpt-4.1-mini", {"max_completion_tokens", 0.2, std::nullopt, 0}},                  // 13
        {"openai", "chatgpt-4o-latest", {"max_completion_tokens", std::nullopt, std::nullopt, 2048}}, // 14
        {"groq", "openai/gpt-oss-20b", {"max_tokens", 0.2, "low", 1024}},                             // 15
        {"groq", "llama-3.3-70b-versatile", classic},                                                 // 16
        {"groq", "openai/whisper", classic},                                                          // 16
        {"lmstudio", "local-model", classic},                                                         // 17
        {"ollama", "qwen3:8b", classic},                                                              // default
        {"apple.foundation", "", classic},                                                            // default
        {"Anthropic", "claude-haiku-5-5", classic},                                    // default: exact provider
        {"OpenAI", "o3", classic},                                                     // default
        {"openai", "O3", {"max_completion_tokens", std::nullopt, std::nullopt, 2048}}, // 14: case-sensitive prefix
    };
    for (const LLMCase& c : cases) {
        const LLMRequestRules rules = ModelRules::llm(c.provider, c.model);
        // The failure message prints every field, with -1 and "-" standing for an absent
        // temperature or effort.
        EXPECT_EQ(rules, c.expected) << c.provider << " / " << c.model << ": " << rules.tokenField << " "
                                     << rules.temperature.value_or(-1) << " " << rules.effort.value_or("-") << " "
                                     << rules.minTokens;
    }
}

TEST(ModelRules, TheConstructorDefaultCarriesNoTemperatureUnlikeTheLookUpDefault)
{
    // A default-constructed value has no temperature while the look-up default has 0.2, so the two
    // are not interchangeable.
    const LLMRequestRules constructed;
    EXPECT_EQ(constructed.tokenField, "max_tokens");
    EXPECT_EQ(constructed.temperature, std::nullopt);
    EXPECT_EQ(constructed.effort, std::nullopt);
    EXPECT_EQ(constructed.minTokens, 0);
    EXPECT_NE(constructed, ModelRules::llm("ollama", "x"));
    EXPECT_EQ(ModelRules::llm("ollama", "x").temperature, 0.2);
}

TEST(ModelRules, SpeechRowsAskForLanguageListsOnlyForTheirModels)
{
    // Each case holds engine, model and the expected flags; only cloud.openai with a model
    // starting gpt-transcribe, gpt-live-transcribe included, gets {true, false}, while
    // gpt-4o-transcribe, Groq and the differently cased engine get the default.
    const std::vector<std::tuple<std::string, std::string, STTRequestRules>> cases = {
        {"cloud.openai", "gpt-transcribe", {true, false}},
        {"cloud.openai", "gpt-transcribe-2", {true, false}},
        {"cloud.openai", "gpt-live-transcribe", {true, false}},
        {"cloud.openai", "gpt-4o-transcribe", {false, true}},
        {"cloud.openai", "whisper-1", {false, true}},
        {"cloud.groq", "whisper-large-v3-turbo", {false, true}},
        {"cloud.groq", "gpt-transcribe", {false, true}},
        {"cloud.OpenAI", "gpt-transcribe", {false, true}},
        {"", "", {false, true}},
    };
    for (const auto& [engine, model, expected] : cases)
        EXPECT_EQ(ModelRules::stt(engine, model), expected) << engine << " / " << model;
    // The default-constructed rules equal the unmatched result.
    EXPECT_EQ(STTRequestRules{}, (STTRequestRules{false, true}));
}
