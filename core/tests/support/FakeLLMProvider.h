#pragma once

// A language-model provider for tests: answers through a function given by the
// test and records every call. Safe to call from any thread.

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/LLMProvider.h"

namespace orvane::test {

class FakeLLMProvider final : public LLMProvider {
public:
    struct Call {
        std::string system;
        std::string user;
        std::string model;
        int maxTokens = 0;
    };
    using Behaviour = std::function<LLMResult(const Call&, std::stop_token)>;

    explicit FakeLLMProvider(Behaviour behaviour, std::string id = "fake")
        : behaviour_(std::move(behaviour))
        , id_(std::move(id))
    {
    }

    // A provider that answers `text` at once.
    static std::shared_ptr<FakeLLMProvider> answering(std::string text, bool truncated = false)
    {
        return std::make_shared<FakeLLMProvider>([text = std::move(text), truncated](const Call&, std::stop_token) {
            return LLMResult{text, truncated};
        });
    }

    std::string id() const override { return id_; }

    LLMResult complete(const std::string& system, const std::string& user, const std::string& model, int maxTokens,
        std::stop_token stop = {}) const override
    {
        Call call{system, user, model, maxTokens};
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        return behaviour_(call, stop);
    }

    std::vector<Call> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    Behaviour behaviour_;
    std::string id_;
    mutable std::mutex mutex_;
    mutable std::vector<Call> calls_;
};

} // namespace orvane::test
