#pragma once

// A local speech engine that hears nothing: every transcription is empty.
// For tests that need an engine to exist, not to transcribe.

#include <string>
#include <utility>

#include "core/engine/TranscriptionEngine.h"

namespace orvane::test {

class SilentEngine final : public TranscriptionEngine {
public:
    explicit SilentEngine(std::string id)
        : id_(std::move(id))
    {
    }
    std::string id() const override { return id_; }
    std::string displayName() const override { return id_; }
    bool isLocal() const override { return true; }
    Transcript transcribe(const AudioClip&, const TranscriptionOptions&, std::stop_token) override { return {}; }

private:
    std::string id_;
};

} // namespace orvane::test
