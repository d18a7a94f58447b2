/*
 * Finds the request rules for a provider or speech engine and a model by scanning a fixed table in
 * order. The first row whose id matches exactly and whose prefix starts the model name wins, and
 * otherwise the caller's fallback is returned.
 */
#include "core/services/ModelRules.h"

#include <vector>

namespace orvane::ModelRules {

namespace {

template <typename Rules>
struct Row {
    std::string_view id;
    std::string_view prefix;
    Rules rules;
};

// Order decides: the longer prefixes of a family stand before the shorter
// ones, and each provider's catch-all row (empty prefix) after its own rows.
const std::vector<Row<LLMRequestRules>>& llmTable()
{
    static const std::vector<Row<LLMRequestRules>> table = [] {
        // Two rule values shared by several rows, so each row holds a copy of the same values.
        const LLMRequestRules classic{"max_tokens", 0.2, std::nullopt, 0};
        const LLMRequestRules completion{"max_completion_tokens", std::nullopt, "low", 2048};
        // Tracing openai: "gpt-6.1-mini" meets "gpt-6.1" before "gpt-6" and gets completion,
        // "gpt-6-nano" gets the "gpt-6" rules, "o3" matches "o", and "gpt-4o" matches "gpt-4".
        // Moving "gpt-6" above "gpt-6.1" would shadow it.
        return std::vector<Row<LLMRequestRules>>{
            {"anthropic", "claude-3", classic},
            {"anthropic", "claude-haiku-4", classic},
            {"anthropic", "claude-sonnet-4-5", classic},
            {"anthropic", "claude-sonnet-4-0", classic},
            {"anthropic", "claude-opus-4-1", classic},
            {"anthropic", "claude-opus-4-0", classic},
            {"anthropic", "", {"max_tokens", std::nullopt, "low", 4096}},
            {"openai", "gpt-6-astra", completion},
            {"openai", "gpt-6.1", completion},
            {"openai", "gpt-6", {"max_completion_tokens", std::nullopt, "none", 0}},
            {"openai", "gpt-5", completion},
            {"openai", "o", completion},
            {"openai", "gpt-4", {"max_completion_tokens", 0.2, std::nullopt, 0}},
            {"openai", "", {"max_completion_tokens", std::nullopt, std::nullopt, 2048}},
            {"groq", "openai/gpt-oss", {"max_tokens", 0.2, "low", 1024}},
            {"groq", "", classic},
            {"lmstudio", "", classic},
        };
    }();
    return table;
}

const std::vector<Row<STTRequestRules>>& sttTable()
{
    static const std::vector<Row<STTRequestRules>> table{
        {"cloud.openai", "gpt-transcribe", {true, false}},
        {"cloud.openai", "gpt-live-transcribe", {true, false}},
    };
    return table;
}

template <typename Rules>
Rules lookUp(const std::vector<Row<Rules>>& table, std::string_view id, std::string_view model, Rules fallback)
{
    for (const Row<Rules>& row : table) {
        // An empty prefix matches every model, which is what makes the catch-all rows work.
        if (row.id == id && model.starts_with(row.prefix))
            return row.rules;
    }
    return fallback;
}

} // namespace

LLMRequestRules llm(std::string_view provider, std::string_view model)
{
    // A provider with no row at all, or a model that misses every row of its provider, gets the
    // same values as `classic`.
    return lookUp(llmTable(), provider, model, LLMRequestRules{"max_tokens", 0.2, std::nullopt, 0});
}

STTRequestRules stt(std::string_view engine, std::string_view model)
{
    // Only two OpenAI model prefixes have speech rules; every other engine and model gets
    // default-constructed rules.
    return lookUp(sttTable(), engine, model, STTRequestRules{});
}

} // namespace orvane::ModelRules
